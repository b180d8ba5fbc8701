#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

// What the targets of the main program share.

// The application object for a target without windows, made once.
void FuzzCoreApplication(int *argc, char ***argv);

inline QByteArray FuzzBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

class THttpTestServer;

// A test server on 127.0.0.1 for one more input. Every connection leaves the
// server's socket object and the closed connection behind, so after `uses`
// inputs a fresh server (on another port) takes over; `isNew` says so, for a
// target that serves fixed files besides the input.
THttpTestServer &FuzzServer(int uses, bool *isNew = nullptr);

// Writes the bytes as the whole file; a file that cannot be written ends the run.
void WriteBytes(const QString &path, const QByteArray &bytes);

// Every row of a table file's table, each column quoted by SQLite, in row id
// order; throws EDatabaseError when a row cannot be read.
QStringList TableRows(const QString &file, const QString &table);

// PRAGMA integrity_check of a table file: "ok" when sound.
QString Integrity(const QString &file);

// Runs a site catalogue update from the archive bytes as the downloaded
// "sites.zip", with a data module over a site table that a starter catalogue
// filled, and checks what must hold after any update: the table is sound,
// an update that was not committed changed no row, a committed one kept every
// row, the data module lists the live sites of the table and reads each one,
// and nothing of the download is left in AppDir.
void UpdateSitesFrom(const QByteArray &archive);
