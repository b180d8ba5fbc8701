#include "aboutbox.h"

#include "config.h"
#include "include.h"
#include "language.h"
#include "windowlanguage.h"
#include "maker.h"
#include "pathlists.h"
#include "version.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a plain-text label owned by parent, so Qt deletes it with the dialog. Plain text keeps
// markup characters in the text from being interpreted.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Paints the logo at run time into a transparent 139x42 pixmap. A 40x40 rounded tile with a white
// ring and a short diagonal stroke sits at the left. Bold 15-pixel text in the tile's colour fills
// the strip from x 48 to 139.
QPixmap programPicture()
{
    QPixmap pm(139, 42);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(QRectF(1, 1, 40, 40), 8, 8);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(9, 9, 24, 24));
    p.drawLine(QPointF(26, 26), QPointF(34, 34));
    p.setPen(QColor(0x1f, 0x4e, 0x8c));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.drawText(QRectF(48, 0, 91, 42), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quorvane"));
    return pm;
}

} // namespace

// CustomizeWindowHint with only the title and close hints leaves the window without minimize or
// maximize buttons.
TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Quorvane Submit"));
    setFixedSize(303, 258);

    ProgramIcon = label(this, "ProgramIcon", QString());
    ProgramIcon->setPixmap(programPicture());
    // The label is exactly the pixmap's size, so scaled contents changes nothing here.
    ProgramIcon->setFixedSize(139, 42);
    ProgramIcon->setScaledContents(true);

    Label1 = label(this, "Label1", QStringLiteral("Quorvane Submit\u2122"));
    QFont big = Label1->font();
    big.setBold(true);
    // Grows the label's own font by half, for example 9 pt to 13.5 pt.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    Label1->setFont(big);
    Version = label(this, "Version", QStringLiteral("Version"));
    lblBuild = label(this, "lblBuild", QStringLiteral("Build"));
    Copyright = label(this, "Copyright", QStringLiteral("Copyright \u00A9 2026 Quorvane Software. All rights reserved."));
    Copyright->setWordWrap(true);

    // The same address, with its trailing slash, is built again in eventFilter, so the shown text
    // and the opened page must be kept in step.
    const QString site = MakerSite() + QStringLiteral("/");
    Label2 = label(this, "Label2", site);
    QFont link = Label2->font();
    link.setUnderline(true);
    Label2->setFont(link);
    QPalette navy = Label2->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    Label2->setPalette(navy);
    Label2->setToolTip(site);
    Label2->setCursor(Qt::PointingHandCursor);
    // Clicks on the label reach eventFilter, which opens the site.
    Label2->installEventFilter(this);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Default and auto-default let Enter close the dialog through accept.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProgramIcon);
    layout->addWidget(Label1);
    layout->addWidget(Version);
    layout->addWidget(lblBuild);
    layout->addWidget(Copyright);
    layout->addWidget(Label2);
    // The stretch pushes the divider and the OK button to the bottom of the fixed-size dialog.
    layout->addStretch();
    layout->addWidget(divider);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    Language1 = WindowLanguage(this);
    ApplyChosenLanguage(Language1);
    // TranslateSentence gets the English pattern and a lambda that builds one from the translated
    // word plus " %1". That %1 is then filled with QS_VERSION, the same way as the build line
    // below.
    Version->setText(TranslateSentence(QStringLiteral("Version %1"), [] {
                         return TranslateMsg(QStringLiteral("Version")) + QStringLiteral(" %1");
                     }).arg(QStringLiteral(QS_VERSION)));
    lblBuild->setText(TranslateSentence(QStringLiteral("Build %1"), [] {
                          return TranslateMsg(QStringLiteral("Build")) + QStringLiteral(" %1");
                      }).arg(QStringLiteral(QS_BUILD)));
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only a button release on Label2 is consumed by returning true. Every other event goes on to
    // the base filter.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        LaunchUrl(MakerSite() + QStringLiteral("/"), false, this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
