/*
 * Creates each window's language component, applies the chosen language to it and then gives
 * icon-only buttons accessible names. WindowLanguage looks up the path list by the window's object
 * name, so that name must be set before it is called. ApplyChosenLanguage reads the configured
 * language and ends by calling NameIconButtons on the component's parent window.
 */
#include "windowlanguage.h"

#include "appdir.h"
#include "config.h"
#include "language.h"
#include "pathlists.h"
#include "translatemsg.h"

#include <QAbstractButton>
#include <QToolButton>

TLanguage *WindowLanguage(QObject *window)
{
    auto *language = new TLanguage(window);
    language->setSeparator(QStringLiteral(";"));
    // An object name that is not in the path table gives an empty list.
    language->Properties = LanguagePaths(window->objectName());
    return language;
}

void ApplyChosenLanguage(TLanguage *language)
{
    // With no AppConfig no language file is loaded, but the icon buttons below are still named.
    if (AppConfig && AppConfig->Language != QLatin1String("English")) {
        language->LanguageFile = ShareDir() + AppConfig->Language + QStringLiteral(".lng");
        language->ApplyLanguage();
    }
    // Runs for English too, so screen-reader names exist whatever the language.
    if (auto *window = qobject_cast<QWidget *>(language->parent()))
        NameIconButtons(window);
}

void NameIconButtons(QWidget *window)
{
    // A table's corner button selects the whole table.
    for (QAbstractButton *corner : window->findChildren<QAbstractButton *>()) {
        if (corner->inherits("QTableCornerButton"))
            corner->setAccessibleName(TranslateMsg(QStringLiteral("Select all")));
    }
    for (QToolButton *button : window->findChildren<QToolButton *>()) {
        if (button->objectName() == QLatin1String("qt_toolbar_ext_button")
            || button->objectName() == QLatin1String("qt_menubar_ext_button"))
            button->setAccessibleName(TranslateMsg(QStringLiteral("More buttons")));
        else if ((button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                 && !button->toolTip().isEmpty())
            button->setAccessibleName(button->toolTip());
    }
}
