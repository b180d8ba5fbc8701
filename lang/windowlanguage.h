#pragma once

class QObject;
class QWidget;
class TLanguage;

// A window's language component "Language1": separator ";" and the window's
// path list (by its object name).
TLanguage *WindowLanguage(QObject *window);
// Translates with the chosen language's file (beside the shipped files)
// unless the chosen language is "English" (exact comparison); then names the
// window's icon buttons.
void ApplyChosenLanguage(TLanguage *language);

// Names each button of window that shows only an icon, for screen readers,
// by its tool tip; the bars' own buttons for the items they have no room for
// and a table's corner button say what they do.
void NameIconButtons(QWidget *window);
