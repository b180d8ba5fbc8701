/*
 * Shows errors through Dialogs() and keeps two process-wide flags for the program's end: whether a
 * signal is ending it, and whether any save at exit failed.
 */
#include "showerror.h"

#include "dialogs.h"
#include "errors.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

bool endingBySignal = false;
bool exitFailed = false;

} // namespace

QString ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

void ShowException(const std::exception &e, QObject *parent)
{
    Dialogs().message(ApplicationTitle(), ExceptionText(e), TDialogs::Icon::Critical, parent);
}

void ShowMessage(const QString &text, QObject *parent)
{
    Dialogs().message(ApplicationTitle(), text, TDialogs::Icon::None, parent);
}

void ShowExitFailure(const std::exception &e, QObject *parent)
{
    // Set before either branch, so a failure that is only printed during a signal still counts.
    exitFailed = true;
    if (!endingBySignal) {
        ShowException(e, parent);
        return;
    }
    // Written as one line and flushed at once, because no box can be shown now.
    const QByteArray line = (ApplicationTitle() + QStringLiteral(": ") + ExceptionText(e) + u'\n').toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

bool ExitFailed()
{
    return exitFailed;
}

void SetEndingBySignal()
{
    endingBySignal = true;
}

void ResetExitState()
{
    endingBySignal = false;
    exitFailed = false;
}
