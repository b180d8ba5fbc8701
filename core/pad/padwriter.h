#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TConfig;

// Writing a PAD 3.11 file from the company details and the program record,
// and checking those values against the PAD field rules first.

// The PAD text for the tool's own drop-down items; a text that is already a
// PAD value, or that maps to none, comes back as it is.
QString PadProgramType(const QString &license);
QString PadInstallSupport(const QString &install);
QString PadOsSupport(const QString &os);

// One problem of one value: the TConfig field it is in (as named there, e.g.
// "Desc45"), the PAD element that carries it, the translated problem and the
// value as it would be written.
struct TPadFinding
{
    QString field;
    QString element;
    QString problem;
    QString value;

    bool operator==(const TPadFinding &) const = default;
};

// Every value that goes into the file checked against the PAD rules: required
// values present, lengths, the form of versions, numbers, e-mail and web
// addresses, image and PAD addresses, and the allowed values of the program
// type, install support and system lists. In the order of the file; empty for
// a record that makes a sound PAD file.
QList<TPadFinding> CheckPad(const TConfig &config);

// The PAD file for config as UTF-8 bytes: an XML declaration, one element per
// line indented by tabs, values escaped and several-line values kept with
// their line breaks. editor names the program that wrote it ("Quorvane
// Submit 1.2").
QByteArray WritePad(const TConfig &config, const QString &editor);

// The file name File > Export PAD offers for a program: its name, trimmed,
// with folder separators, control characters and those Windows refuses in
// names as "_", and ".xml"; "PAD" goes before a name that is empty or
// starts with a point.
QString PadFileName(const QString &programName);

// Writes config's PAD file, naming this program as its editor, at path:
// whole or not at all, through the safe writer (whose errors it throws). A
// link is not followed and nothing but a plain file is replaced: EFileError
// "<path> is not a plain file; nothing was written.".
void SavePadFile(const TConfig &config, const QString &path);
