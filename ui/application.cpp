#include "application.h"

#include "errors.h"
#include "navimages.h"
#include "showerror.h"
#include "translatemsg.h"

#include <QLoggingCategory>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setWindowIcon(ProgramIcon());
    // The browser engine's account of its drawing set-up, printed at every
    // start, says nothing to the user (QT_LOGGING_RULES brings it back).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        ShowException(TException(TranslateMsg(QStringLiteral("An unknown error occurred."))));
    }
    return false;
}
