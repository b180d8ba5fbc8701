#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class TIniFile;

// Where the windows open. The main window and the two selectors reopen where
// the user left them; the places are kept in a state file of their own beside
// the settings file, so "kelsprint.ini" keeps exactly its keys. Every place is
// put wholly on a screen before a window opens there: the rules work on
// rectangles only (a screen is its available area), so they run without
// windows.
namespace WindowPlaces {

// r moved, and shrunk where it is larger than area, so that it lies wholly
// inside area.
QRect FitInto(QRect r, const QRect &area);

// r wholly on the screen that shows the most of it; a place that no screen
// shows any more goes onto the first one (the primary screen). r is the
// window's inside; frame is what the window manager adds around it (the
// title bar on top), which goes onto the screen too. r comes back unchanged
// when there is no screen.
QRect OnScreens(const QRect &r, const QList<QRect> &areas, const QMargins &frame = {});

// The main window's first place on a screen: two thirds of area each way,
// centred, never smaller than minimum (nor larger than area). Where the
// screen is wide enough, it is narrowed so that besideRoom (the width the
// selectors need beside it) stays free next to it, as long as it keeps at
// least ComfortWidth.
QRect FirstPlace(const QRect &area, const QSize &minimum, int besideRoom);
constexpr int ComfortWidth = 640;

// The opening place of a selector that has no kept place, at its own size
// fitted into area: where it covers nothing of the main window, else where
// it covers the least of it and of the places already taken (the other
// selector); among places alike, beside the main window, on the left side
// first where leftFirst, level with the main window's top.
QRect Beside(const QRect &own, const QRect &main, const QList<QRect> &taken, const QRect &area, bool leftFirst);

// The gap between the main window and a selector opened beside it.
constexpr int Gap = 8;

} // namespace WindowPlaces

// The state file: one section per window, named by the window's object name,
// with Left, Top, Width and Height (the window's place when not maximised)
// and Maximized.
class TWindowPlaces
{
public:
    struct Place
    {
        QRect rect;
        bool maximized = false;
    };

    // AppDir + "windows.ini".
    static QString fileName();

    // Reads the file; a missing or unreadable file keeps no places, and a
    // section whose numbers are missing or unusable is no place.
    explicit TWindowPlaces(const QString &path = fileName());
    ~TWindowPlaces();
    TWindowPlaces(const TWindowPlaces &) = delete;
    TWindowPlaces &operator=(const TWindowPlaces &) = delete;

    std::optional<Place> place(const QString &window) const;
    void setPlace(const QString &window, const Place &place);

    // Writes the file whole; throws EFileError when it cannot be written.
    void save() const;

private:
    std::unique_ptr<TIniFile> m_ini;
};
