/*
 * Gives frameless selector windows what a window manager would normally supply. Free helpers place
 * a window at its kept size and store that size. TCaptionStrip paints the title or a timed notice
 * and starts system moves. TSelectorWindow puts the strip above a body inside a thin border, which
 * it turns into resize handles. A new selector's place comes from its kept place, else from the
 * main window and the other selectors' rectangles, else from its own rectangle on the primary
 * screen. The roll-up toggle and keptPlace share one height per window through the TConfig member
 * pointer, so while AppConfig is null a double click does nothing and keptPlace returns the plain
 * geometry.
 */
#include "selectorwindow.h"

#include "appdir.h"
#include "config.h"
#include "helpwindow.h"
#include "language.h"
#include "windowlanguage.h"
#include "pathlists.h"
#include "showerror.h"
#include "translatemsg.h"
#include "windowplaces.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The width of the borders that resize the window.
constexpr int Border = 3;
// How long a notice stays in the caption strip, in milliseconds.
constexpr int NoticeTime = 2000;

} // namespace

QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

QMargins WindowFrame(const QWidget *window)
{
    // frameGeometry differs from geometry only once the native window exists and is shown; before
    // that the margins are estimated below.
    if (window->isWindow() && window->testAttribute(Qt::WA_WState_Created) && window->isVisible()) {
        const QRect outside = window->frameGeometry();
        const QRect inside = window->geometry();
        return {inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
                outside.bottom() - inside.bottom()};
    }
    // A frameless window gets no decoration, so all four margins are zero.
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const int border = 4;
    // The estimate is 4 px on each side plus the style's title bar height on top: a 20 px title
    // bar gives margins 4, 24, 4, 4.
    return {border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

void PlaceAtKeptSize(QWidget *window, const QSize &defaultSize)
{
    const auto kept = TWindowPlaces().place(window->objectName());
    // Only the kept size is used; the position is worked out again each time by centring, so a
    // window does not reopen at its old spot.
    QRect place(QPoint(), kept ? kept->rect.size() : defaultSize);
    // The owner is the parent's top-level window, so a window parented to an inner widget still
    // centres on the whole window.
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (owner)
        place.moveCenter(owner->geometry().center());
    else if (screen)
        place.moveCenter(screen->availableGeometry().center());
    // The centred rectangle goes through WindowPlaces::OnScreens, with every screen's available
    // area and the frame margins, before it is applied.
    window->setGeometry(WindowPlaces::OnScreens(place, ScreenAreas(), WindowFrame(window)));
}

void KeepSize(QWidget *window)
{
    try {
        TWindowPlaces places;
        // normalGeometry is the geometry outside any maximised or minimised state, so a maximised
        // window does not store the screen's size.
        places.setPlace(window->objectName(), {window->normalGeometry(), false});
        places.save();
    } catch (const std::exception &e) {
        // A failure in reading or saving the places is shown against the window instead of being
        // thrown on to the caller.
        ShowException(e, window);
    }
}

TCaptionStrip::TCaptionStrip(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("CaptionStrip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setAutoRaise(true);
    // The close button never takes focus, so clicking it leaves keyboard focus where it was in the
    // window.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setIconSize(QSize(10, 10));
    m_close->setAccessibleName(TranslateMsg(QStringLiteral("Close")));
    connect(m_close, &QToolButton::clicked, window, &QWidget::close);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 1, 0);
    layout->addStretch();
    layout->addWidget(m_close);
    // The timer is single-shot and restarted by each showNotice, so a second notice within 2000 ms
    // gets its own full 2000 ms before the title returns.
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(NoticeTime);
    connect(m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice.clear();
        update();
    });
}

void TCaptionStrip::showNotice(const QString &text)
{
    m_notice = text;
    m_noticeTimer->start();
    update();
}

QSize TCaptionStrip::sizeHint() const
{
    // Height follows the font, with 3 px above and below, and is never under 18 px: a 13 px font
    // gives 19. The width of 100 is only nominal, since the policy is Expanding.
    return {100, qMax(fontMetrics().height() + 6, 18)};
}

void TCaptionStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colours follow activation; TSelectorWindow::event repaints the strip when activation
    // changes, so they stay current.
    const bool active = window()->isActiveWindow();
    painter.fillRect(rect(), palette().color(active ? QPalette::Highlight : QPalette::Mid));
    painter.setPen(palette().color(active ? QPalette::HighlightedText : QPalette::Text));
    // The text leaves 4 px on the left and the close button's width plus 4 px on the right, and is
    // elided to that width so it never runs under the button.
    const QRect text = rect().adjusted(4, 0, -(m_close->width() + 4), 0);
    const QString caption = m_notice.isEmpty() ? window()->windowTitle() : m_notice;
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
}

void TCaptionStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // windowHandle is null until the native window exists, and then the press starts no move.
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

void TCaptionStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only a left double click rolls the window; the base class is not called.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

TSelectorWindow::TSelectorWindow(const QString &name, const QString &caption, const QRect &geometry,
                                 int TConfig::*savedHeight)
    : m_savedHeight(savedHeight)
{
    setObjectName(name);
    // With Tool and frameless flags the window manager draws no decoration, so the strip and
    // borders set up below provide moving, closing and resizing.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setWindowTitle(caption);
    // Mouse tracking makes mouseMoveEvent arrive with no button held, which the border cursors
    // need.
    setMouseTracking(true);
    // The selectors are shown on demand; closing one only hides it, and an
    // open one does not keep the program running once the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    CaptionStrip = new TCaptionStrip(this);
    connect(CaptionStrip, &TCaptionStrip::doubleClicked, this, &TSelectorWindow::CaptionDoubleClick);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("Body"));

    auto *layout = new QVBoxLayout(this);
    // The Border margins leave the outer 3 px free of child widgets, so presses and moves there
    // reach this window's own handlers and edgesAt.
    layout->setContentsMargins(Border, Border, Border, Border);
    layout->setSpacing(0);
    // Rolled up, the window is as low as its strip: the controls below are
    // cut off rather than holding the window open.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(CaptionStrip);
    layout->addWidget(m_body, 1);
    // The minimum height is the strip plus both borders, and a roll-up (a resize to 0) ends there.
    // A strip of 22 gives 28, which must stay below RolledDownHeight for the next double click to
    // roll down.
    setMinimumSize(80, CaptionStrip->sizeHint().height() + 2 * Border);
    // openingPlace looks up the kept place by objectName, so the name must be set before this
    // line.
    setGeometry(openingPlace(geometry));

    auto *help = new QAction(this);
    help->setShortcut(Qt::Key_F1);
    // F1 fires only while this window is the active one.
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, [] { HelpWindow()->showContext(30); });
    addAction(help);

    Language1 = WindowLanguage(this);
}

void TSelectorWindow::applyLanguage()
{
    ApplyChosenLanguage(Language1);
}

void TSelectorWindow::CaptionDoubleClick()
{
    if (!AppConfig)
        return;
    // m_savedHeight picks the TConfig field, so each window can be given its own kept height.
    int &saved = AppConfig->*m_savedHeight;
    // At 300 px the height is kept and the window shrinks to its minimum; at 28 px it grows back
    // to the kept 300.
    if (height() >= RolledDownHeight) {
        saved = height();
        resize(width(), 0);
    } else {
        resize(width(), saved);
    }
}

QRect TSelectorWindow::openingPlace(const QRect &own) const
{
    // A kept place wins outright and is only brought onto the screens; neither the main window nor
    // the other selectors affect it.
    if (const auto kept = TWindowPlaces().place(objectName()))
        return WindowPlaces::OnScreens(kept->rect, ScreenAreas());
    const QWidget *main = nullptr;
    QList<QRect> taken;
    // Other selectors add their rectangles as space already taken, and the visible window named
    // Form1 counts as the main window.
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window == this)
            continue;
        if (qobject_cast<const TSelectorWindow *>(window))
            taken << window->geometry();
        else if (window->objectName() == QLatin1String("Form1") && window->isVisible())
            main = window;
    }
    // Without a main window the primary screen is used; with no screen at all the area is an empty
    // QRect.
    const QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (!main)
        return WindowPlaces::FitInto(own, area);
    // The data selector on the left of the main window, the site selector on
    // its right, where they fit alike.
    return WindowPlaces::Beside(own, main->frameGeometry(), taken, area, objectName() == QLatin1String("frmData"));
}

QRect TSelectorWindow::keptPlace() const
{
    QRect place = geometry();
    const int rolledDown = AppConfig ? AppConfig->*m_savedHeight : 0;
    // Rolled up, the geometry holds only the strip's height, so the kept height is put back: at 28
    // px with 300 kept, the place is kept 300 high. A kept height below RolledDownHeight, or no
    // AppConfig, leaves the geometry as it is.
    if (place.height() < RolledDownHeight && rolledDown >= RolledDownHeight)
        place.setHeight(rolledDown);
    return place;
}

bool TSelectorWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // The strip paints the title and the active colours, so both kinds of change repaint it.
        // The null check covers the title change from setWindowTitle in the constructor, which
        // comes before the strip exists.
        if (CaptionStrip)
            CaptionStrip->update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TSelectorWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Shrinking the rectangle by 1 keeps the right and bottom lines of a 1 px pen inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

Qt::Edges TSelectorWindow::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    // Each test uses the 3 px Border band: a width of 200 makes x from 197 to 199 the right edge,
    // and a corner sets two edges.
    if (pos.x() < Border)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - Border)
        edges |= Qt::RightEdge;
    if (pos.y() < Border)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - Border)
        edges |= Qt::BottomEdge;
    return edges;
}

void TSelectorWindow::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // Resizing is handed to the window system with the edges under the cursor; a press anywhere
    // else goes only to the base class.
    if (event->button() == Qt::LeftButton && edges) {
        if (QWindow *handle = windowHandle())
            handle->startSystemResize(edges);
    }
    QWidget::mousePressEvent(event);
}

void TSelectorWindow::mouseMoveEvent(QMouseEvent *event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share the backslash diagonal cursor; the other two corners
        // share the slash one.
        const bool mainDiagonal = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        setCursor(mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        // Away from the border bands, any resize cursor set on an earlier move is removed again.
        unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}
