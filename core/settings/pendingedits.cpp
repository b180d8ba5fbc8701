/*
 * Saves and restores unsaved configuration edits as one JSON object with an optional "company"
 * member and an optional "program" member, each mapping the names in Fields to their text.
 * WritePendingEdits builds that object with fieldValues and hands it to WriteFileWhole.
 * ReadPendingEdits parses it back into a single TConfig through readFieldValues. It returns
 * nothing when the file is missing and throws EFileError through unreadable in every other
 * failure. Both directions skip derived fields and pick company or program fields by each field's
 * company flag, so the two groups fill one TConfig side by side.
 */
#include "pendingedits.h"

#include "appdir.h"
#include "errors.h"
#include "fieldregistry.h"
#include "safefile.h"
#include "translatemsg.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The company's fields, or the program record's that are kept (the KB size
// follows the size); dates are written as yyyy-MM-dd, empty for none.
QJsonObject fieldValues(const TConfig &c, bool company)
{
    QJsonObject o;
    for (const TField &f : Fields) {
        // Derived fields are never stored, so reading back leaves them at whatever the TConfig
        // already holds.
        if (f.company != company || f.derived)
            continue;
        if (f.date) {
            const QDate d = c.*f.date;
            // An invalid date and ZeroDate are both written as an empty string, so both read back
            // as ZeroDate.
            o.insert(QLatin1String(f.name), d.isValid() && d != ZeroDate ? d.toString(Qt::ISODate) : QString());
        } else {
            o.insert(QLatin1String(f.name), c.*f.text);
        }
    }
    return o;
}

void readFieldValues(const QJsonObject &o, TConfig &c, bool company)
{
    for (const TField &f : Fields) {
        if (f.company != company || f.derived)
            continue;
        // A missing key or a non-string value gives an empty string: a text field then comes back
        // empty, and a date comes back as ZeroDate.
        const QString text = o.value(QLatin1String(f.name)).toString();
        if (f.date) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            c.*f.date = d.isValid() ? d : ZeroDate;
        } else {
            c.*f.text = text;
        }
    }
}

[[noreturn]] void unreadable(const QString &path, const QString &reason)
{
    throw EFileError(TranslateMsg(QStringLiteral("%1 cannot be read: %2")).arg(path, reason));
}

} // namespace

QString PendingEditsPath()
{
    return AppDir() + QStringLiteral("kelsprint.unsaved");
}

void WritePendingEdits(const QString &path, const TPendingEdits &edits)
{
    QJsonObject root;
    if (edits.company)
        root.insert(QStringLiteral("company"), fieldValues(edits.values, true));
    if (edits.program) {
        QJsonObject program = fieldValues(edits.values, false);
        // fieldsProgram lives inside the program object, so it is only restored when that object
        // is present.
        program.insert(QStringLiteral("fieldsProgram"), edits.fieldsProgram);
        root.insert(QStringLiteral("program"), program);
    }
    WriteFileWhole(path, QJsonDocument(root).toJson());
}

std::optional<TPendingEdits> ReadPendingEdits(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path, file.errorString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Any parse error gives the parser's own message; well-formed JSON that is not an object, such
    // as an array, gets the translated "no kept edits" reason instead.
    if (!doc.isObject())
        unreadable(path, error.error != QJsonParseError::NoError ? error.errorString()
                                                                  : TranslateMsg(QStringLiteral("it holds no kept edits.")));
    const QJsonObject root = doc.object();
    TPendingEdits edits;
    // A member that is missing or not an object leaves its flag false and its fields at their
    // TConfig defaults; an empty object still sets the flag.
    if (const QJsonValue company = root.value(QStringLiteral("company")); company.isObject()) {
        edits.company = true;
        readFieldValues(company.toObject(), edits.values, true);
    }
    if (const QJsonValue value = root.value(QStringLiteral("program")); value.isObject()) {
        const QJsonObject program = value.toObject();
        edits.program = true;
        readFieldValues(program, edits.values, false);
        edits.fieldsProgram = program.value(QStringLiteral("fieldsProgram")).toString();
    }
    return edits;
}
