#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The PAD commands of the command line, for authors who build their PAD
// files in scripts. They run without windows on the data folder (the
// settings file in AppDir, the tables in the working folder) and refuse to
// run while the program works on it.
struct TPadCommand
{
    enum Kind { Check, Import, Export } kind = Check;
    QStringList files;
    QString program; // Export: the program whose PAD file is written
    bool force = false; // Export: write it even when the check finds problems
};

// Exit codes: 0 done (every file passes, was imported, or was written); 1 the
// check found problems (an export then writes nothing without force); 2 a
// file or program could not be used, or the folder is in use.
//
// Check: each file's elements against the PAD rules, one line per finding:
// file, element, rule, value, separated by tabs ("\n", "\t" and "\\" in the
// value written as such), or "FILE: passes every PAD rule.".
// Import: each file's program into the Programs table, as File > Import PAD
// does on the program page (limitations and reviewer notes of a stored
// record stay), and what was done.
// Export: the program's PAD file with the company details of the settings.
int RunPadCommand(const TPadCommand &command, QTextStream &out, QTextStream &err);
