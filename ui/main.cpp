#include "appdir.h"
#include "application.h"
#include "dialogs.h"
#include "qtdialogs.h"
#include "startup.h"
#include "version.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace {

const QString DataDirName = QStringLiteral("data-dir");

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Submits your trial software to download sites: keeps your company and program details "
        "and a catalogue of download sites, and opens each site's submission form."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({DataDirName,
                      QStringLiteral("Keeps the settings, downloads and tables in <folder> (one folder per "
                                     "author profile); created when missing."),
                      QStringLiteral("folder")});
}

// --help and --version answer on the terminal before the windows start, so
// they work without a display too. Anything else waits for the application
// object, which first takes Qt's own options (-platform, -style, ...) away.
void answerWithoutWindows(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    addOptions(parser);
    parser.parse(arguments);
    if (!parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version")))
        return;
    QCoreApplication core(argc, argv);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    parser.showHelp(0);
}

} // namespace

int main(int argc, char *argv[])
{
    // The browser shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Submit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QS_VERSION));
    answerWithoutWindows(argc, argv);

    TApplication app(argc, argv);
    // Desktops match the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quorvane.Submit"));
    TQtDialogs dialogs;
    setDialogs(&dialogs);
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app); // an unknown option or a missing folder name ends the program here
    const char *misuse = nullptr;
    if (parser.isSet(DataDirName) && parser.value(DataDirName).isEmpty())
        misuse = "--data-dir needs the name of a folder.";
    else if (!parser.positionalArguments().isEmpty())
        misuse = "The program takes no file names.";
    if (misuse) {
        std::fprintf(stderr, "%s See --help.\n", misuse);
        return 1;
    }

    const TAppFolders folders = appFolders(QCoreApplication::applicationDirPath(), parser.value(DataDirName));
    if (!QDir().mkpath(folders.data) || (!folders.tables.isEmpty() && !QDir::setCurrent(folders.tables))) {
        // Not translated: the language is named in the settings file inside
        // the very folder that cannot be used.
        Dialogs().message(QStringLiteral("Data Folder Error"),
                          QStringLiteral("The data folder %1 cannot be created or opened.")
                              .arg(QDir::toNativeSeparators(folders.data)),
                          TDialogs::Icon::Critical);
        return 1;
    }
    setShareDir(folders.share);
    return runProgram(app, folders.data);
}
