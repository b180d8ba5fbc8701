#pragma once

#include "config.h"

#include <QString>
#include <optional>

// Company and program edits typed into the configuration window and not yet
// saved. When a signal stops the program they are written to a file beside
// the settings, and the next start offers them back.
struct TPendingEdits
{
    bool company = false; // the company details hold unsaved edits
    bool program = false; // the program values hold unsaved edits
    QString fieldsProgram; // the program those values belong to
    // The company details and the program values as typed; ProgramName is
    // the text of the program name box.
    TConfig values;
};

// "kelsprint.unsaved" beside the settings file.
QString PendingEditsPath();
// Writes the file whole (or leaves the old one); throws EFileError naming
// it when it cannot be written.
void WritePendingEdits(const QString &path, const TPendingEdits &edits);
// Nothing when there is no file; throws EFileError naming it when it cannot
// be read or is not such a file.
std::optional<TPendingEdits> ReadPendingEdits(const QString &path);
