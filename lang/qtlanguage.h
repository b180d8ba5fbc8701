#pragma once

#include <QLocale>
#include <QString>

// What a language file says about itself in its section "Language":
//
//   [Language]
//   Name=Français
//   Locale=fr
//
// Name is what the Language menu shows; Locale is the Qt locale whose own
// translations (standard buttons, file dialog, calendar, browser) and
// formats go with the language.

// Name=, or the file's name without ".lng" when the file gives none.
QString LanguageDisplayName(const QString &languageFile);

// Locale= when it names a locale Qt knows; otherwise, for the files that
// ship with the program, the one their name stands for (Deutsch: de,
// Francais: fr, English: en); otherwise empty.
QString LanguageLocaleName(const QString &languageFile);

// The locale the program formats with for a locale name: the user's own
// regional settings when they are of that language (unless the name asks
// for another territory), else the language with the user's territory where
// Qt knows that pair ("en" on a German system: en_DE), else the name's own
// locale. An empty or unknown name gives the user's settings.
QLocale FormattingLocale(const QString &localeName);

// Makes Qt speak the language of languageFile: removes the Qt translations
// of the language used before, installs those of its locale ("qtbase" and
// "qtwebengine" from Qt's translations folder, where they exist) and makes
// FormattingLocale the default. Windows shown from then on use it; Qt's
// standard buttons of open windows change at once. The browser engine takes
// its own locale once, when its first page is made.
void UseQtLanguage(const QString &languageFile);

// The locale name UseQtLanguage last took (LanguageLocaleName), empty
// before the first call or for a language without one.
QString QtLanguageLocale();
