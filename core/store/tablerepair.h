#pragma once

#include <QString>

struct TTableDef;

// What a repair brought back.
struct TRepairResult
{
    QString keptAs;          // path of the damaged original, kept beside the file
    qint64 rows = 0;          // rows in the repaired table
    qint64 expectedRows = -1; // rows the table held after its last write; -1: not known
    bool complete = false;   // no row was found missing
    bool unreadable = false; // nothing of the table was found: the table is empty now
};

// Repairs a damaged table file: every row that can still be read is copied
// into a new file of the current layout, which then takes the damaged file's
// place. The damaged file is kept beside it first (MoveAside()).
//
// The rows are read through the table's b-tree, with a rebuilt 100-byte
// header when the file's own is damaged, and every page of the file is
// searched for rows of the table's layout (a damaged root page or first
// page hides rows that are still on intact pages). Each row is kept once,
// by row id, the first copy found. The result says whether a page or chain
// that held rows was lost, and how many rows the table held after its last
// write when the file still tells; a file in which nothing of the table is
// found becomes an empty table. The file is read a page at a time, so a
// repair needs little memory whatever the file's size.
// Throws EFileError, leaving the file as it was, when the folder cannot be
// written.
TRepairResult RepairTableFile(const QString &path, const TTableDef &table);

// Renames the file or folder to "<path>.damaged" (or "<path>.damaged.2", ...
// when that name is taken) and returns the new path; throws EFileError when
// it cannot.
QString MoveAside(const QString &path);
