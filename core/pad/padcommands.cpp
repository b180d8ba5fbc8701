/*
 * Runs the command-line PAD commands and returns their exit code. Check reads each file and prints
 * its findings against the PAD rules, while import and export open the settings and tables through
 * TDataFolder, which points AppConfig at its own settings while the command runs and restores it
 * afterwards. RunPadCommand first locks the working folder and AppDir, then dispatches on the
 * command kind. Per-file errors go to err and the worst outcome is kept.
 */
#include "padcommands.h"

#include "appdir.h"
#include "config.h"
#include "dm.h"
#include "errors.h"
#include "folderlock.h"
#include "inifile.h"
#include "padfile.h"
#include "padrules.h"
#include "padwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace {

QString escaped(QString value)
{
    // Backslashes are doubled first, so the backslashes added for line breaks and tabs are not
    // doubled again: a value "a", newline, "b" prints as a\nb.
    return value.replace(u'\\', u"\\\\"_qs)
        .replace(u'\n', u"\\n"_qs)
        .replace(u'\r', u"\\r"_qs)
        .replace(u'\t', u"\\t"_qs);
}

void printFinding(QTextStream &out, const QString &file, const QString &element, const QString &title,
                  const QString &problem, const QString &value)
{
    out << file << '\t' << element << '\t' << title << ": " << problem << '\t' << escaped(value) << '\n';
}

int check(const QStringList &files, QTextStream &out, QTextStream &err)
{
    // Findings raise the code to 1, and an unusable file sets it to 2. std::max keeps a 2 from
    // being lowered by a later file with findings, and a passing file never lowers it.
    int code = 0;
    for (const QString &file : files) {
        // Each file gets its own try, so one unreadable file does not stop the others.
        try {
            const QList<TPadFailure> failures =
                CheckPadRules(PadElementValues(ReadPadBytes(file), QFileInfo(file).fileName()));
            for (const TPadFailure &f : failures)
                printFinding(out, file, f.rule->path, f.rule->title, PadRuleMessage(*f.rule), f.value);
            if (failures.isEmpty())
                out << file << ": passes every PAD rule.\n";
            else
                code = std::max(code, 1);
        } catch (const TException &e) {
            err << e.message() << '\n';
            code = 2;
        }
    }
    return code;
}

// The English item of a drop-down list whose item was stored as a language
// file shows it ("Funktionsbeschränkte Demoversion" for "Feature-limited demo"),
// which is the text PadProgramType and the others map.
QString englishItem(const QString &text, const QString &property)
{
    const QDir share(ShareDir());
    // A property's value in a language file is a ';'-separated list, and items at the same index
    // are translations of each other.
    auto items = [&](const QString &file) {
        return TIniFile(share.filePath(file)).readString(u"Translations"_qs, property, {}).split(u';');
    };
    const QStringList english = items(u"English.lng"_qs);
    for (const QString &file : share.entryList({u"*.lng"_qs}, QDir::Files)) {
        // If text is item 2 in some language file's list, item 2 of the English list is returned.
        // Text found in no list is returned unchanged.
        const qsizetype i = items(file).indexOf(text);
        if (i >= 0 && i < english.size())
            return english[i];
    }
    return text;
}

// The settings and the tables, for as long as a command runs.
class TDataFolder
{
public:
    explicit TDataFolder(QTextStream &err)
        : m_previous(AppConfig)
    {
        m_config.Load();
        AppConfig = &m_config;
        // A constructor that throws runs no destructor, so AppConfig must be put back here or it
        // would keep pointing at m_config after m_config is gone.
        try {
            m_dm = std::make_unique<TDM1>();
        } catch (...) {
            AppConfig = m_previous;
            throw;
        }
        // What the opening of the tables could not mend.
        for (const QString &notice : m_dm->notices())
            err << notice << '\n';
    }
    ~TDataFolder()
    {
        // The tables go first, while AppConfig still points at the settings they were opened with.
        m_dm.reset();
        AppConfig = m_previous;
    }
    TDataFolder(const TDataFolder &) = delete;
    TDataFolder &operator=(const TDataFolder &) = delete;

    TDM1 &dm() { return *m_dm; }

private:
    TConfig *m_previous;
    TConfig m_config;
    std::unique_ptr<TDM1> m_dm;
};

int import(const QStringList &files, QTextStream &out, QTextStream &err)
{
    TDataFolder data(err);
    int code = 0;
    for (const QString &file : files) {
        try {
            const TPadData pad = ReadPadFile(file, TPadTarget::Program);
            const QString name = *pad.ProgramName;
            // This is asked before LoadProgram so the message can tell whether the program
            // existed.
            const bool stored = data.dm().StoredProgramName(name).has_value();
            data.dm().LoadProgram(name);
            // The copy starts from the record LoadProgram placed in AppConfig, so fields the PAD
            // file does not set keep their stored values.
            TConfig record = *AppConfig;
            ApplyPadProgram(pad, record, ZeroDate);
            data.dm().SaveProgram(name, record);
            out << file << ": " << (stored ? "imported over the stored program " : "imported as the new program ")
                << AppConfig->ProgramName << ".\n";
            for (const QString &warning : pad.Warnings)
                out << file << ": " << warning << '\n';
        } catch (const TException &e) {
            err << e.message() << '\n';
            code = 2;
        }
    }
    return code;
}

int exportPad(const QString &program, const QString &file, bool force, QTextStream &out, QTextStream &err)
{
    TDataFolder data(err);
    const std::optional<QString> name = data.dm().StoredProgramName(program);
    if (!name) {
        err << "There is no program named " << program << " in the data folder; nothing was written.\n";
        return 2;
    }
    data.dm().LoadProgram(*name);
    TConfig record = *AppConfig;
    // The drop-down values may be stored in the user's language, but the PAD file and its check
    // work on the English items.
    record.License = englishItem(record.License, u"frmConfig.cboLicense.Items"_qs);
    record.OS = englishItem(record.OS, u"frmConfig.cboOS.Items"_qs);
    record.Install = englishItem(record.Install, u"frmConfig.cboInstall.Items"_qs);
    const QList<TPadFinding> findings = CheckPad(record);
    for (const TPadFinding &f : findings)
        printFinding(out, file, f.element, f.title, f.problem, f.value);
    // With force, the findings are still printed and the file is written, and a successful write
    // then returns 0.
    if (!findings.isEmpty() && !force) {
        err << "The PAD check found " << findings.size()
            << " problems; nothing was written. --force writes the file all the same.\n";
        return 1;
    }
    try {
        SavePadFile(record, file);
    } catch (const TException &e) {
        err << e.message() << '\n';
        return 2;
    }
    out << file << ": written for " << *name << ".\n";
    return 0;
}

} // namespace

int RunPadCommand(const TPadCommand &command, QTextStream &out, QTextStream &err)
{
    TFolderLocks locks;
    // Both the working folder, which holds the tables, and AppDir, which holds the settings, must
    // be free before anything is read or written.
    if (!locks.tryLock({QDir::currentPath(), AppDir()})) {
        err << "The folder " << QDir::toNativeSeparators(locks.busyFolder())
            << " is in use by Quorvane Submit; close it first. Nothing was done.\n";
        return 2;
    }
    try {
        switch (command.kind) {
        case TPadCommand::Check:
            return check(command.files, out, err);
        case TPadCommand::Import:
            return import(command.files, out, err);
        case TPadCommand::Export:
            // An export with no file names passes an empty path.
            return exportPad(command.program, command.files.value(0), command.force, out, err);
        }
    } catch (const std::exception &e) {
        // This is TException's own message when it is one; otherwise what() is decoded from the
        // local 8-bit encoding.
        const auto *own = dynamic_cast<const TException *>(&e);
        err << (own ? own->message() : QString::fromLocal8Bit(e.what())) << '\n';
    }
    // This is reached after a caught exception or a kind the switch does not handle.
    return 2;
}
