/*
 * Simulates the operating-system services of the uninstall code in memory. Files live in a map
 * from path to contents, next to sets of link, locked and read-only paths. Registry keys are
 * stored under full paths that begin with "HKLM\\" or "HKCU\\", each holding a map of named
 * values. Question boxes take their answers from a queue of booleans, and the flags canStart and
 * canMakeFolder make their calls fail. Most calls that change state append a text line to log, so
 * a test can check the order of actions as well as the final state.
 */
#include "scriptedplatform.h"

#include "exini.h"
#include "posix/profiletext.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Builds the full registry path; for example, LocalMachine with "Software\\X" gives
// "HKLM\\Software\\X".
std::string keyPath(THive hive, const std::string &key)
{
    return (hive == THive::LocalMachine ? "HKLM\\" : "HKCU\\") + key;
}

// Only ASCII A-Z are lowered and every other byte is left as it is, so the result never depends on
// the locale.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return s;
}

} // namespace

// Orders by the lowered form, so "Software" and "SOFTWARE" are equivalent and a container using
// this comparator treats them as one key.
bool TScriptedPlatform::TNoCase::operator()(const std::string &a, const std::string &b) const
{
    return lower(a) < lower(b);
}

void TScriptedPlatform::setRegistryValue(const std::string &key, const std::string &name, const std::string &value)
{
    // The key must already carry its hive prefix. The loop adds an empty entry for each ancestor,
    // stopping at sep 4 so the bare hive is never added: for "HKLM\\A\\B" the separators are at 6
    // and 4, so only "HKLM\\A" is created.
    registry[key][name] = value;
    // Parents exist too.
    for (std::size_t sep = key.rfind('\\'); sep != std::string::npos && sep > 4; sep = key.rfind('\\', sep - 1))
        registry[key.substr(0, sep)];
}

std::string TScriptedPlatform::contents(const std::string &file) const
{
    const auto found = files.find(file);
    // An unknown file reads as empty text, so the INI helpers treat it as a file with no sections.
    return found == files.end() ? std::string() : found->second;
}

std::string TScriptedPlatform::ownPath()
{
    return own;
}

std::string TScriptedPlatform::handedFolder()
{
    return handed;
}

std::string TScriptedPlatform::findFile(const std::string &folder, const std::string &name)
{
    // This is a linear scan that returns the first match in map order. The folder prefix is
    // compared exactly and only the remainder is compared with SameText. Because of that, folder
    // should end with the separator, and a file in a subfolder matches only if name contains the
    // separator.
    for (const auto &[path, contents] : files) {
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && SameText(path.substr(folder.size()), name))
            return path;
    }
    return {};
}

bool TScriptedPlatform::messageBox(const std::string &text, const std::string &caption, TButtons buttons)
{
    // Plain OK boxes are logged and take no answer; a question takes one answer, and an empty
    // queue means No.
    if (buttons == TButtons::Ok) {
        log.push_back("box " + caption + ": " + text);
        return false;
    }
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty())
        answers.pop_front();
    log.push_back("ask " + caption + ": " + text + (yes ? " -> Yes" : " -> No"));
    return yes;
}

TRemoval TScriptedPlatform::removeBelow(const std::string &folder, const std::string &name, bool tree)
{
    // The path is joined with exactly one separator, backslashes in name become PathSep, and
    // doubled separators are dropped. Before each separator the path built so far is checked
    // against links; for example, with "/a/b" a link, removing "b\\c" below "/a" returns Kept and
    // changes nothing.
    std::string path = folder.empty() || folder.back() == PathSep ? folder : folder + PathSep;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] == '\\' ? PathSep : name[i];
        if (c != PathSep || (!path.empty() && path.back() != PathSep)) {
            // A link or mount on the way is not entered.
            if (c == PathSep && links.count(path))
                return TRemoval::Kept;
            path += c;
        }
    }
    // This tests strict descendants only: "/a/bc" is not inside "/a/b", because the prefix
    // includes the trailing separator.
    const auto inside = [&path](const std::string &file) {
        return file.compare(0, path.size() + 1, path + PathSep) == 0;
    };
    // Removes the links at or below path and every unlocked file there. The result is Failed if a
    // locked file survives, and Gone otherwise, even when nothing existed.
    if (tree) {
        log.push_back("shellDelete " + path);
        std::erase_if(links, [&](const std::string &link) { return link == path || inside(link); });
        std::erase_if(files, [&](const auto &file) {
            return (file.first == path || inside(file.first)) && !locked.count(file.first);
        });
        return std::any_of(files.begin(), files.end(),
                           [&](const auto &file) { return file.first == path || inside(file.first); })
                   ? TRemoval::Failed
                   : TRemoval::Gone;
    }
    // A link is dropped as an entry, leaving its target alone. Unlike deleteFile, a read-only file
    // is removed here.
    if (links.erase(path) || (files.count(path) && !locked.count(path))) {
        log.push_back("deleteFile " + path);
        files.erase(path);
        return TRemoval::Gone;
    }
    // A locked file gives Failed. Otherwise path is treated as a folder: Kept if files remain
    // under it, Gone if it is empty or absent.
    if (files.count(path))
        return TRemoval::Failed;
    return std::any_of(files.begin(), files.end(), [&](const auto &file) { return inside(file.first); })
               ? TRemoval::Kept
               : TRemoval::Gone;
}

bool TScriptedPlatform::isProtectedFolder(const std::string &path)
{
    return protectedFolders.count(path) > 0;
}

bool TScriptedPlatform::isInstallation(const std::string &folder)
{
    // A folder that is a link or lies below one never counts as an installation.
    for (const std::string &link : links) {
        if (folder == link || folder.compare(0, link.size() + 1, link + PathSep) == 0)
            return false;
    }
    return !findFile(folder + PathSep, "install.cfg").empty();
}

bool TScriptedPlatform::createProcess(const std::string &program, const std::string &argument)
{
    if (!canStart)
        return false;
    log.push_back("createProcess " + program + " " + argument);
    return true;
}

void TScriptedPlatform::removeStaleFolders(const std::string &parent, const std::string &prefix)
{
    log.push_back("removeStaleFolders " + parent + prefix);
}

std::string TScriptedPlatform::makePrivateFolder(const std::string &parent, const std::string &prefix)
{
    if (!canMakeFolder)
        return {};
    // The counter belongs to the object and starts the numbers at 1, so successive calls give
    // prefix1, prefix2, each ending with the separator.
    const std::string folder = parent + prefix + std::to_string(++privateFolders) + PathSep;
    log.push_back("makePrivateFolder " + folder);
    return folder;
}

bool TScriptedPlatform::copyFile(const std::string &from, const std::string &to)
{
    // Only a missing source or a locked target fails; a read-only target is overwritten.
    if (!files.count(from) || locked.count(to))
        return false;
    log.push_back("copyFile " + from + " -> " + to);
    files[to] = files[from];
    return true;
}

bool TScriptedPlatform::deleteFile(const std::string &path)
{
    // Links are removed even if their path is in locked or readOnly.
    if (links.erase(path)) {
        log.push_back("deleteFile " + path);
        return true;
    }
    if (!files.count(path) || locked.count(path) || readOnly.count(path))
        return false;
    log.push_back("deleteFile " + path);
    files.erase(path);
    return true;
}

bool TScriptedPlatform::fileExists(const std::string &path)
{
    return files.count(path) > 0 || links.count(path) > 0;
}

std::string TScriptedPlatform::readFile(const std::string &path)
{
    // A locked file throws the same error as a missing one.
    if (!files.count(path) || locked.count(path))
        throw std::runtime_error("Cannot open file \"" + path + "\"");
    return files[path];
}

void TScriptedPlatform::writeFile(const std::string &path, const std::string &data)
{
    if (locked.count(path))
        throw std::runtime_error("Cannot create file \"" + path + "\"");
    log.push_back("writeFile " + path);
    files[path] = data;
}

std::string TScriptedPlatform::tempFolder()
{
    return temp;
}

std::string TScriptedPlatform::windowsFolder()
{
    return windows;
}

std::string TScriptedPlatform::programsFolder()
{
    return programs;
}

std::string TScriptedPlatform::shortPath(const std::string &path)
{
    const auto name = shortNames.find(path);
    return name == shortNames.end() ? std::string() : name->second;
}

int TScriptedPlatform::platformId()
{
    return platform;
}

void TScriptedPlatform::deleteAtRestart(const std::string &path)
{
    log.push_back("deleteAtRestart " + path);
    // The file disappears at once, so later fileExists calls already see it gone.
    files.erase(path);
}

bool TScriptedPlatform::regDeleteValue(THive hive, const std::string &key, const std::string &name)
{
    const auto k = registry.find(keyPath(hive, key));
    if (k == registry.end() || !k->second.erase(name))
        return false;
    log.push_back("regDeleteValue " + keyPath(hive, key) + " " + name);
    return true;
}

std::vector<std::string> TScriptedPlatform::regSubKeys(THive hive, const std::string &key)
{
    // The prefix is compared without regard to case, only direct children are returned, and names
    // keep their stored case. The min stops substr from failing on paths shorter than the prefix.
    const std::string prefix = lower(keyPath(hive, key)) + '\\';
    std::vector<std::string> names;
    for (const auto &[path, values] : registry) {
        const std::string rest = path.substr(std::min(path.size(), prefix.size()));
        if (lower(path).compare(0, prefix.size(), prefix) == 0 && rest.find('\\') == std::string::npos)
            names.push_back(rest);
    }
    return names;
}

bool TScriptedPlatform::regDeleteKey(THive hive, const std::string &key)
{
    // Values do not block deletion; only subkeys do.
    if (!registry.count(keyPath(hive, key)) || !regSubKeys(hive, key).empty())
        return false;
    log.push_back("regDeleteKey " + keyPath(hive, key));
    registry.erase(keyPath(hive, key));
    return true;
}

bool TScriptedPlatform::regCreateKey(THive hive, const std::string &key)
{
    // Always succeeds and logs only when the key is new; unlike setRegistryValue, it adds no
    // parents.
    if (!registry.count(keyPath(hive, key))) {
        log.push_back("regCreateKey " + keyPath(hive, key));
        registry[keyPath(hive, key)];
    }
    return true;
}

std::optional<std::string> TScriptedPlatform::regReadValue(THive hive, const std::string &key,
                                                           const std::string &name)
{
    const auto k = registry.find(keyPath(hive, key));
    if (k == registry.end() || !k->second.count(name))
        return std::nullopt;
    return k->second.at(name);
}

std::string TScriptedPlatform::iniRead(const std::string &file, const std::string &section, const std::string &key,
                                       const std::string &def)
{
    // A missing file, section or key yields def.
    return TProfileText(contents(file)).value(section, key).value_or(def);
}

std::vector<std::pair<std::string, std::string>> TScriptedPlatform::iniSection(const std::string &file,
                                                                              const std::string &section)
{
    return TProfileText(contents(file)).section(section);
}

bool TScriptedPlatform::iniWrite(const std::string &file, const std::string &section, const std::string &key,
                                 const std::string &value)
{
    if (locked.count(file) || readOnly.count(file))
        return false;
    // The line is logged before the write is attempted, so a write rejected by TProfileText still
    // appears in log while the file stays unchanged.
    log.push_back("iniWrite " + file + " [" + section + "] " + key + "=" + value);
    TProfileText ini(contents(file));
    if (!ini.write(section, key, value))
        return false;
    files[file] = ini.text();
    return true;
}

void TScriptedPlatform::iniFlush(const std::string &file)
{
    // Only logs the flush, since iniWrite has already stored the text.
    log.push_back("iniFlush " + file);
}
