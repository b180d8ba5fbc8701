#pragma once

#include "platform.h"
#include "registrystore.h"

#include <cstdint>

// The uninstaller's system operations on Linux: Qt message boxes, the
// registry store in the user's configuration folder, and a running program
// file that can be removed at once.
class TPosixPlatform : public TUninstallPlatform
{
public:
    // handedFolder: the installation folder the first stage handed over.
    explicit TPosixPlatform(std::string handedFolder = {});
    ~TPosixPlatform() override;
    TPosixPlatform(const TPosixPlatform &) = delete;
    TPosixPlatform &operator=(const TPosixPlatform &) = delete;

    std::string ownPath() override;
    std::string handedFolder() override;
    std::string findFile(const std::string &folder, const std::string &name) override;
    bool messageBox(const std::string &text, const std::string &caption, TButtons buttons) override;
    TRemoval removeBelow(const std::string &folder, const std::string &name, bool tree) override;
    bool isProtectedFolder(const std::string &path) override;
    bool isInstallation(const std::string &folder) override;
    bool createProcess(const std::string &program, const std::string &argument) override;
    std::string makePrivateFolder(const std::string &parent, const std::string &prefix) override;
    void removeStaleFolders(const std::string &parent, const std::string &prefix) override;
    bool copyFile(const std::string &from, const std::string &to) override;
    bool deleteFile(const std::string &path) override;
    bool fileExists(const std::string &path) override;
    std::string readFile(const std::string &path) override;
    void writeFile(const std::string &path, const std::string &data) override;
    std::string tempFolder() override;
    std::string windowsFolder() override;
    std::string programsFolder() override;
    std::string shortPath(const std::string &path) override;
    int platformId() override;
    void deleteAtRestart(const std::string &path) override;

    bool regDeleteValue(THive hive, const std::string &key, const std::string &name) override;
    std::vector<std::string> regSubKeys(THive hive, const std::string &key) override;
    bool regDeleteKey(THive hive, const std::string &key) override;
    bool regCreateKey(THive hive, const std::string &key) override;
    std::optional<std::string> regReadValue(THive hive, const std::string &key, const std::string &name) override;

    std::string iniRead(const std::string &file, const std::string &section, const std::string &key,
                        const std::string &def) override;
    std::vector<std::pair<std::string, std::string>> iniSection(const std::string &file,
                                                                const std::string &section) override;
    bool iniWrite(const std::string &file, const std::string &section, const std::string &key,
                  const std::string &value) override;
    void iniFlush(const std::string &file) override;

private:
    std::string m_ownPath;
    std::string m_handedFolder;
    // The private folder made for the next stage, locked while this or the
    // started program runs.
    int m_lock = -1;
    // The folder removeBelow opened last, the way to it and its mount.
    int m_openFolder = -1;
    std::string m_openWay;
    std::uint64_t m_openMount = 0;
    TRegistryStore m_registry;
};
