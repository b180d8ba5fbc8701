// A language file made by a translator, applied to a small window, and its
// messages. A line "--" in the input ends a list of extra
// property paths to translate (its first line is the list separator) and
// starts the language file; without one the whole input is the file.
//
// A language file translates or leaves alone, never breaks the window: it
// keeps its components, and a message without a translation stays as it is.
#include "fuzztarget.h"

#include "errors.h"
#include "language.h"
#include "scratchdir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <memory>

namespace {

TScratchDir *scratch = nullptr;

const QStringList WindowPaths = {
    QStringLiteral("frmFuzz.Caption"),           QStringLiteral("frmFuzz.lblName.Caption"),
    QStringLiteral("frmFuzz.btnOk.Caption"),     QStringLiteral("frmFuzz.btnOk.Hint"),
    QStringLiteral("frmFuzz.cboLicense.Items"),  QStringLiteral("FRMFUZZ . cboOS . items"),
    QStringLiteral("frmFuzz.chkPad.Caption"),    QStringLiteral("frmFuzz.spnRating.value"),
    QStringLiteral("frmFuzz.spnRating.maximum"), QStringLiteral("frmFuzz.edtCity.text"),
    QStringLiteral("frmFuzz.grpAddress.Caption"), QStringLiteral("frmFuzz.tabMain.Caption"),
    QStringLiteral("frmFuzz.actOpen.Caption"),   QStringLiteral("frmFuzz.actOpen.Hint"),
};

// The window: a little of everything a language file addresses.
std::unique_ptr<QWidget> makeWindow()
{
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("frmFuzz"));
    const auto named = [](QObject *o, const char *name) { o->setObjectName(QLatin1String(name)); };
    named(new QLabel(QStringLiteral("Name"), form.get()), "lblName");
    named(new QPushButton(QStringLiteral("OK"), form.get()), "btnOk");
    auto *license = new QComboBox(form.get());
    license->addItems({QStringLiteral("Shareware"), QStringLiteral("Freeware")});
    license->setCurrentIndex(1);
    named(license, "cboLicense");
    auto *os = new QComboBox(form.get());
    os->setEditable(true);
    os->setEditText(QStringLiteral("Win95"));
    named(os, "cboOS");
    named(new QCheckBox(QStringLiteral("PAD"), form.get()), "chkPad");
    named(new QSpinBox(form.get()), "spnRating");
    auto *group = new QGroupBox(QStringLiteral("Address"), form.get());
    named(group, "grpAddress");
    named(new QLineEdit(group), "edtCity");
    auto *tabs = new QTabWidget(form.get());
    auto *page = new QWidget;
    named(page, "tabMain");
    tabs->addTab(page, QStringLiteral("Main"));
    named(new QAction(QStringLiteral("Open"), form.get()), "actOpen");
    return form;
}

int components(QObject *o)
{
    int n = 1;
    for (QObject *child : o->children())
        n += components(child);
    return n;
}

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto *app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    scratch = new TScratchDir;
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList extraPaths;
    if (const qsizetype split = file.indexOf("\n--\n"); split >= 0) {
        extraPaths = QString::fromUtf8(file.left(split)).split(u'\n');
        file.remove(0, split + 4);
    }
    const QString path = scratch->file(QStringLiteral("Fuzz.lng"));
    QFile out(path);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size());
    out.close();

    const std::unique_ptr<QWidget> form = makeWindow();
    auto *language = new TLanguage(form.get());
    language->setObjectName(QStringLiteral("Language1"));
    const int before = components(form.get());
    language->LanguageFile = path;
    language->Properties = WindowPaths;
    // As every window of the program has it.
    language->setSeparator(QStringLiteral(";"));
    if (!extraPaths.isEmpty()) {
        language->setSeparator(extraPaths.takeFirst());
        language->Properties += extraPaths.mid(0, 32);
    }
    try {
        language->ApplyLanguage();
    } catch (const EConvertError &) {
    }
    FUZZ_CHECK(components(form.get()) == before);
    // An empty or all-blank separator would split nothing.
    const QString separator = language->Separator();
    FUZZ_CHECK(std::any_of(separator.begin(), separator.end(), [](QChar c) { return c.unicode() > 32; }));

    // A text with '=' cannot be a key of the file, so it has no translation.
    const QString noKey = QStringLiteral("a = b");
    FUZZ_CHECK(language->Msg(noKey) == noKey);
    for (const QString &text : {QStringLiteral("Site data updated"), QString::fromUtf8(file.left(80))})
        FUZZ_CHECK(!language->Msg(text).isNull() || text.isNull());

}
