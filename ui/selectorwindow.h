#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;
class QToolButton;
class TConfig;
class TLanguage;

// The available area of each screen, the primary screen first.
QList<QRect> ScreenAreas();

// What the window manager puts around window: its real frame once shown,
// before that a title bar's height above and a thin border around.
QMargins WindowFrame(const QWidget *window);

// Opens window at the size it had last time (else defaultSize), centred on
// its parent's window or on the primary screen, wholly on a screen.
void PlaceAtKeptSize(QWidget *window, const QSize &defaultSize);

// Keeps window's size for the next time it opens; a state file that cannot
// be written is told.
void KeepSize(QWidget *window);

// The width the two selectors take side by side with the main window, at
// their own sizes and with their gaps.
constexpr int SelectorsWidth = 259 + 256 + 2 * 8;

// The slim caption strip of a selector window. The window is frameless, so
// the strip stands in for the title bar: it shows the window's title, a press
// moves the window, a double click rolls it up or down, and its button hides
// the window.
class TCaptionStrip final : public QWidget
{
    Q_OBJECT

public:
    explicit TCaptionStrip(QWidget *window);

    QSize sizeHint() const override;

    // Shows a short message in place of the title for a moment.
    void showNotice(const QString &text);
    QString notice() const { return m_notice; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QToolButton *m_close = nullptr;
    QTimer *m_noticeTimer = nullptr;
    QString m_notice;
};

// What the two selector windows share: a frameless tool window that stays on
// top of the program's other windows, with its own caption strip and thin
// borders to resize it by; F1 shows its help page; it opens where the user
// left it, else beside the main window where there is room, else at its own
// place, always wholly on a screen;
// a double click on the strip rolls it up to the strip and back down to the
// height it had, which is kept in AppConfig (in memory only).
class TSelectorWindow : public QWidget
{
    Q_OBJECT

public:
    // Heights at or above this count as rolled down.
    static constexpr int RolledDownHeight = 34;

    TSelectorWindow(const QString &name, const QString &caption, const QRect &geometry,
                    int TConfig::*savedHeight);

    TLanguage *Language1 = nullptr;
    TCaptionStrip *CaptionStrip = nullptr;

    // The part below the caption strip, where the window puts its controls.
    QWidget *body() const { return m_body; }

    // The caption strip's double click: a window of RolledDownHeight or more
    // keeps its height and rolls up to the strip; a lower one is set to the
    // kept height (0 before any roll-up, which leaves it at the strip).
    void CaptionDoubleClick();

    // The place to keep for the next run: where the window is, at the
    // height it has rolled down.
    QRect keptPlace() const;

protected:
    // Translates the window's paths when a language other than English is
    // chosen. Called by each window once its controls exist.
    void applyLanguage();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &pos) const;
    QRect openingPlace(const QRect &own) const;

    QWidget *m_body = nullptr;
    int TConfig::*m_savedHeight;
};
