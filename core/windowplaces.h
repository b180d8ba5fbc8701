#pragma once

#include <QList>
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
QRect fitInto(QRect r, const QRect &area);

// r wholly on the screen that shows the most of it; a place that no screen
// shows any more goes onto the first one (the primary screen). r comes back
// unchanged when there is no screen.
QRect onScreens(const QRect &r, const QList<QRect> &areas);

// The opening place of a selector that has no kept place: beside the main
// window where there is room for it (on the side its own place leans to
// first), level with the main window's top and clear of the places already
// taken; where there is no such room, its own place fitted into the area.
QRect beside(const QRect &own, const QRect &main, const QList<QRect> &taken, const QRect &area);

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
