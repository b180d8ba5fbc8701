/*
 * Entry point that chooses between a terminal-only run and the windowed program. The arguments are
 * first parsed without an application object: --help, --version and the PAD commands are answered
 * through a QCoreApplication, and the process ends there. Otherwise a TApplication is built,
 * dialogs are installed, and the arguments are parsed again after Qt has removed its own options.
 * The data folder is then prepared, and control passes to RunProgram. Both paths use addOptions
 * and useFolders, so the option set and the folder setup are the same in each.
 */
#include "appdir.h"
#include "application.h"
#include "dialogs.h"
#include "padcommands.h"
#include "qtdialogs.h"
#include "startup.h"
#include "version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

const QString DataDirName = QStringLiteral("data-dir");
const QString CheckPadName = QStringLiteral("check-pad");
const QString ImportPadName = QStringLiteral("import-pad");
const QString ExportPadName = QStringLiteral("export-pad");
const QString ForceName = QStringLiteral("force");

// Both parsers get the same options, so --help lists the PAD commands, and neither path rejects
// the other's options as unknown.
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
    parser.addOption({CheckPadName,
                      QStringLiteral("Checks each PAD file named against the published PAD rules and prints every "
                                     "element that fails its rule (file, element, rule, value, separated by tabs). "
                                     "Exit code 0 when every file passes, 1 when one fails a rule, 2 when one "
                                     "cannot be read.")});
    parser.addOption({ImportPadName,
                      QStringLiteral("Imports the program of each PAD file named into the data folder, as File > "
                                     "Import PAD does on the program page (limitations and reviewer notes of a "
                                     "stored program stay). Exit code 0 when every file was imported, else 2.")});
    parser.addOption({ExportPadName,
                      QStringLiteral("Writes the PAD file of <program> (its record and the company details) to the "
                                     "one file named. When the PAD check finds problems it prints them and writes "
                                     "nothing (exit code 1), unless --force is given."),
                      QStringLiteral("program")});
    parser.addOption({ForceName, QStringLiteral("With --export-pad: writes the file despite the check's findings.")});
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("The PAD files of --check-pad, --import-pad or --export-pad. These "
                                                "commands need no display, use the data folder (--data-dir) and "
                                                "refuse to run while the program works on it."),
                                 QStringLiteral("[FILE...]"));
}

// Makes the folders the program's own: creates the data folder and goes into
// the tables' folder. False when that cannot be done.
bool useFolders(const TAppFolders &folders)
{
    // mkpath also succeeds when the folder already exists. An empty tables path leaves the working
    // directory unchanged. The share folder is set only once both steps have succeeded.
    if (!QDir().mkpath(folders.data) || (!folders.tables.isEmpty() && !QDir::setCurrent(folders.tables)))
        return false;
    SetShareDir(folders.share);
    return true;
}

// The PAD commands run without windows, so without a display too.
int runPadCommand(int &argc, char **argv)
{
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    addOptions(parser);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Parse and usage errors both end with exit code 2, the code the help text gives for a file
    // that cannot be read.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << parser.errorText() << " See --help.\n";
        return 2;
    }
    TPadCommand command;
    command.files = parser.positionalArguments();
    // The checks below run in order, and the first failure wins. For example, "--export-pad P
    // a.pad b.pad" has one command but two files, so it gets the one-file message; "--force
    // --check-pad x" stops at the --force message.
    const int commands =
        int(parser.isSet(CheckPadName)) + int(parser.isSet(ImportPadName)) + int(parser.isSet(ExportPadName));
    const char *misuse = nullptr;
    if (commands > 1)
        misuse = "Give one of --check-pad, --import-pad and --export-pad.";
    else if (parser.isSet(ForceName) && !parser.isSet(ExportPadName))
        misuse = "--force goes with --export-pad only.";
    else if (parser.isSet(ExportPadName) && command.files.size() != 1)
        misuse = "--export-pad writes one file: give its name.";
    else if (command.files.isEmpty())
        misuse = "Name the PAD files.";
    else if (parser.isSet(DataDirName) && parser.value(DataDirName).isEmpty())
        misuse = "--data-dir needs the name of a folder.";
    if (misuse) {
        err << misuse << " See --help.\n";
        return 2;
    }
    // Relative file names count from where the command was given.
    for (QString &file : command.files)
        file = QFileInfo(file).absoluteFilePath();
    // By this point exactly one command is set: more than one was rejected above, and --force
    // alone fails the --force check. That makes Export the right remaining case.
    command.kind = parser.isSet(CheckPadName)    ? TPadCommand::Check
                   : parser.isSet(ImportPadName) ? TPadCommand::Import
                                                 : TPadCommand::Export;
    // This is empty unless --export-pad was given.
    command.program = parser.value(ExportPadName);
    command.force = parser.isSet(ForceName);
    const TAppFolders folders = AppFolders(QCoreApplication::applicationDirPath(), parser.value(DataDirName));
    if (!useFolders(folders)) {
        err << "The data folder " << QDir::toNativeSeparators(folders.data) << " cannot be created or opened.\n";
        return 2;
    }
    // The application folder is set only after the data folder has been created and entered.
    SetAppDir(folders.data);
    return RunPadCommand(command, out, err);
}

// --help, --version and the PAD commands answer on the terminal before the
// windows start, so they work without a display too. Anything else waits for
// the application object, which first takes Qt's own options (-platform,
// -style, ...) away.
std::optional<int> answerWithoutWindows(int &argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    addOptions(parser);
    // The result is ignored: this lenient pass only asks which options are present, and the later
    // parsers report unknown options.
    parser.parse(arguments);
    const bool answer = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"));
    // --help and --version take precedence over the PAD commands. --force on its own also goes to
    // runPadCommand, so that it gets its usage message there.
    if (!answer
        && (parser.isSet(CheckPadName) || parser.isSet(ImportPadName) || parser.isSet(ExportPadName)
            || parser.isSet(ForceName)))
        return runPadCommand(argc, argv);
    if (!answer)
        return std::nullopt;
    // showVersion and showHelp need an application object, and both end the process, so control
    // never falls off the end of this function.
    QCoreApplication core(argc, argv);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    parser.showHelp(0);
}

} // namespace

// The OpenGL attribute and the names must be set before any application object exists; the name
// and version are also what --version prints.
int main(int argc, char *argv[])
{
    // The browser shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Submit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QS_VERSION));
    if (const std::optional<int> code = answerWithoutWindows(argc, argv))
        return *code;

    TApplication app(argc, argv);
    // Desktops match the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quorvane.Submit"));
    TQtDialogs dialogs;
    SetDialogs(&dialogs);
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app); // an unknown option or a missing folder name ends the program here
    const char *misuse = nullptr;
    // An option given with an empty value, such as --data-dir=, passes process() and is caught
    // here. This path exits with 1, where the PAD commands use 2.
    if (parser.isSet(DataDirName) && parser.value(DataDirName).isEmpty())
        misuse = "--data-dir needs the name of a folder.";
    else if (!parser.positionalArguments().isEmpty())
        misuse = "The program takes file names only with --check-pad, --import-pad or --export-pad.";
    if (misuse) {
        std::fprintf(stderr, "%s See --help.\n", misuse);
        return 1;
    }

    const TAppFolders folders = AppFolders(QCoreApplication::applicationDirPath(), parser.value(DataDirName));
    if (!useFolders(folders)) {
        // Not translated: the language is named in the settings file inside
        // the very folder that cannot be used.
        Dialogs().message(QStringLiteral("Data Folder Error"),
                          QStringLiteral("The data folder %1 cannot be created or opened.")
                              .arg(QDir::toNativeSeparators(folders.data)),
                          TDialogs::Icon::Critical);
        return 1;
    }
    return RunProgram(app, folders.data);
}
