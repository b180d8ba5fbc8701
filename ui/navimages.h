#pragma once

#include <QIcon>

// The navigation bar's five images, 30 by 20: 0 Back, 1 Forward, 2 Stop,
// 3 Refresh, 4 Stop while a page loads. Each icon carries the normal image
// and, as its active mode, the brighter hot-tracking one.
QIcon NavigatorImage(int index);

// The site selector's five tool-bar pictures, 16 by 16: 0 Home, 1 Search,
// 2 Submit, 3 Update (edit page), 4 Help. Each is the desktop's icon of
// that kind when its icon theme has one, else a picture of our own.
QIcon SiteToolImage(int index);

// The program's own icon for its windows, drawn as the desktop icon
// example.quorvane.Submit.svg shows it: a globe and an arrow going up to it.
QIcon ProgramIcon();
