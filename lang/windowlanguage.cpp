#include "windowlanguage.h"

#include "appdir.h"
#include "config.h"
#include "language.h"
#include "pathlists.h"

TLanguage *WindowLanguage(QObject *window)
{
    auto *language = new TLanguage(window);
    language->setSeparator(QStringLiteral(";"));
    language->Properties = LanguagePaths(window->objectName());
    return language;
}

void ApplyChosenLanguage(TLanguage *language)
{
    if (!AppConfig || AppConfig->Language == QLatin1String("English"))
        return;
    language->LanguageFile = ShareDir() + AppConfig->Language + QStringLiteral(".lng");
    language->ApplyLanguage();
}
