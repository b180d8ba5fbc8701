#pragma once

class QObject;
class TLanguage;

// A window's language component "Language1": separator ";" and the window's
// path list (by its object name).
TLanguage *WindowLanguage(QObject *window);
// Translates with the chosen language's file (beside the shipped files)
// unless the chosen language is "English" (exact comparison).
void ApplyChosenLanguage(TLanguage *language);
