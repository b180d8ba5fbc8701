/*
 * Shows the program's standard message boxes through Dialogs(), captioned with the application
 * name: ShowException shows the exception's text with a critical icon, and ShowMessage shows plain
 * text with no icon.
 */
#include "showerror.h"

#include "dialogs.h"
#include "errors.h"

#include <QCoreApplication>

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

void ShowException(const std::exception &e, QObject *parent)
{
    Dialogs().message(ApplicationTitle(), exceptionText(e), TDialogs::Icon::Critical, parent);
}

void ShowMessage(const QString &text, QObject *parent)
{
    Dialogs().message(ApplicationTitle(), text, TDialogs::Icon::None, parent);
}
