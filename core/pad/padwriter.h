#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TConfig;

// Writing a PAD 3.11 file from the company details and the program record,
// and checking that file against the published PAD rules (padrules.h) first.

// The PAD text for the tool's own drop-down items, in the terms the PAD rules
// list; a text that is already a PAD value, or that maps to none, comes back
// as it is.
QString PadProgramType(const QString &license);
QString PadInstallSupport(const QString &install);
QString PadOsSupport(const QString &os);

// One element of the file that fails its PAD rule: the TConfig field it
// comes from (as named there, e.g. "Desc45"; empty for none), the element's
// path, the rule as a translated sentence, the value as it would be written
// and the rule's title ("Contact email").
struct TPadFinding
{
    QString field;
    QString element;
    QString problem;
    QString value;
    QString title;

    bool operator==(const TPadFinding &) const = default;
};

// The file WritePad makes of config, checked against every PAD rule: one
// finding per element whose value (empty when the file has no such element)
// fails its rule, in the rules' order. Empty exactly when the export passes
// every rule.
QList<TPadFinding> CheckPad(const TConfig &config);

// The PAD file for config as UTF-8 bytes: an XML declaration, one element per
// line indented by tabs, values escaped and several-line values kept with
// their line breaks (but those of the one-line descriptions, which become
// blanks). Values are written in the rules' terms where they map without
// losing meaning: the tool's own list items, amounts ("19.9" as "19.90"),
// sizes with digit groups. editor names the program that wrote it ("Quorvane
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
