#pragma once

#include <QString>
#include <functional>

// Translates a message text that the program builds (message boxes, headings,
// dialog filters). With the language setting exactly "English" the text comes
// back unchanged; otherwise the registered lookup answers (the main window's
// language component: the "Messages" section of the current language file).
QString TranslateMsg(const QString &text);

// Translates a whole sentence with placeholders ("Kelsprint version %1 is now
// available."), so that each language orders the words its own way. A
// language file written before the sentence existed may translate only its
// older pieces ("Kelsprint version", "is now available."): when the file has
// no text for the sentence, pieces() builds it from them instead.
QString TranslateSentence(const QString &sentence, const std::function<QString()> &pieces);

// Registers the lookup; an empty function makes TranslateMsg return its text.
void SetMessageLookup(std::function<QString(const QString &)> lookup);
