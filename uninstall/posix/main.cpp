/*
 * Starts the POSIX uninstaller, passing the first argument as the handed installation folder.
 */
#include "posix/posixplatform.h"
#include "uninstall.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TPosixPlatform platform(argc > 1 ? argv[1] : "");
    return TUninstaller(platform).Run();
}
