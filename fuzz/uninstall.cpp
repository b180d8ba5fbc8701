// The uninstaller's configuration, "install.cfg" as an installer left it or
// as anyone changed it, with its icon entries, through both stages of the
// uninstaller over an installation kept in memory. The uninstaller shares no
// code with the main program; this target links only its own.
//
// Whatever the file says, the first stage deletes nothing, and the second
// deletes only inside the installation folder that its configuration names,
// the program's menu group and its own copy; the user's and the system's
// files stay.
#include "fuzztarget.h"

#include "posix/profiletext.h"
#include "scriptedplatform.h"
#include "uninstall.h"

#include <QCoreApplication>
#include <string>

namespace {

const std::string Folder = "/inst/App/";
const std::string Copy = "/tmp/qs-uninstall-1/";
const std::string Menu = "/menu/";

bool inside(const std::string &path, std::string folder)
{
    if (folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

TScriptedPlatform installation(const std::string &own)
{
    TScriptedPlatform p;
    p.own = own;
    p.temp = "/tmp/";
    for (const char *name : {"uninstall", "app.exe", "help.chm", "data/notes.db", "my;file.txt"})
        p.files[Folder + name] = "x";
    for (const char *path : {"/inst/other/keep.dat", "/home/ann/keep.txt", "/windows/win.ini", "/app.exe",
                             "/menu/App Group/App.desktop", "/menu/Other/Other.desktop"})
        p.files[path] = "x";
    p.protectedFolders = {"/", "/home/ann", "/tmp", "/windows"};
    p.programs = "/menu";
    // A stored menu folder is never used.
    p.setRegistryValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
                       "/home/ann");
    return p;
}

// Runs the second stage over the configuration and checks what it deleted.
void secondStage(const std::string &config, bool wholeFolder)
{
    TScriptedPlatform p = installation(Copy + "uninstall.exe");
    p.files[Copy + "uninstall.exe"] = "program";
    p.files[Copy + "uninstall.cfg"] = config;
    // As the first stage hands it over.
    p.files[Folder + "install.cfg"] = "x";
    p.handed = "/inst/App";
    p.answers = {wholeFolder};
    const auto before = p.files;
    const int code = TUninstaller(p).Run();
    FUZZ_CHECK(code == 0 || code == 1);
    const std::string appPath = TProfileText(config).value("Settings", "AppPath").value_or(std::string());
    for (const auto &[path, contents] : before) {
        if (p.files.count(path))
            continue;
        FUZZ_CHECK(inside(path, appPath) || inside(path, Copy) || inside(path, Menu));
    }
    for (const char *kept : {"/home/ann/keep.txt", "/windows/win.ini"})
        FUZZ_CHECK(p.files.count(kept));
}

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    static auto *app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    const std::string config(reinterpret_cast<const char *>(data), size);

    // First stage: the configuration gets the installation folder and goes
    // with a copy of the program into a private folder.
    TScriptedPlatform first = installation(Folder + "uninstall");
    first.files[Folder + "install.cfg"] = config;
    const auto before = first.files;
    const int code = TUninstaller(first).Run();
    FUZZ_CHECK(code == 0 || code == 1);
    for (const auto &[path, contents] : before)
        FUZZ_CHECK(first.files.count(path));
    if (code != 0 || !first.files.count(Copy + "uninstall.cfg"))
        return;
    const std::string copied = first.files.at(Copy + "uninstall.cfg");
    FUZZ_CHECK(TProfileText(copied).value("Settings", "AppPath") == "/inst/App");

    // Second stage, whichever way the user answers; then with the
    // configuration as the input has it, installation folder and all.
    secondStage(copied, true);
    secondStage(copied, false);
    secondStage(config, false);
}
