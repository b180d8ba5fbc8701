#include "pendingedits.h"

#include "appdir.h"
#include "errors.h"
#include "safefile.h"
#include "translatemsg.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <span>

namespace {

struct TTextField
{
    const char *key;
    QString TConfig::*field;
};

const TTextField CompanyFields[] = {
    {"Company", &TConfig::Company}, {"WebSite", &TConfig::WebSite},   {"EMail", &TConfig::EMail},
    {"Contact", &TConfig::Contact}, {"ContactEMail", &TConfig::ContactEMail}, {"TelNo", &TConfig::TelNo},
    {"Addr1", &TConfig::Addr1},     {"Addr2", &TConfig::Addr2},       {"City", &TConfig::City},
    {"State", &TConfig::State},     {"Country", &TConfig::Country},   {"Postal", &TConfig::Postal},
};

const TTextField ProgramFields[] = {
    {"ProgramName", &TConfig::ProgramName}, {"Version", &TConfig::Version},
    {"ProgUrl", &TConfig::ProgUrl},         {"PurchaseUrl", &TConfig::PurchaseUrl},
    {"Keywords", &TConfig::Keywords},       {"FileSize", &TConfig::FileSize},
    {"Price", &TConfig::Price},             {"License", &TConfig::License},
    {"OS", &TConfig::OS},                   {"TrialPeriod", &TConfig::TrialPeriod},
    {"ScreenUrl", &TConfig::ScreenUrl},     {"IconUrl", &TConfig::IconUrl},
    {"DLUrl1", &TConfig::DLUrl1},           {"DLUrl2", &TConfig::DLUrl2},
    {"DLUrl3", &TConfig::DLUrl3},           {"DLUrl4", &TConfig::DLUrl4},
    {"PADUrl", &TConfig::PADUrl},           {"SysReq", &TConfig::SysReq},
    {"Limitations", &TConfig::Limitations}, {"RevNotes", &TConfig::RevNotes},
    {"Desc45", &TConfig::Desc45},           {"Desc80", &TConfig::Desc80},
    {"Desc250", &TConfig::Desc250},         {"Desc450", &TConfig::Desc450},
    {"Desc800", &TConfig::Desc800},         {"Install", &TConfig::Install},
};

const std::pair<const char *, QDate TConfig::*> DateFields[] = {
    {"FileDate", &TConfig::FileDate},
    {"ExpireDate", &TConfig::ExpireDate},
};

QJsonObject texts(const TConfig &c, std::span<const TTextField> fields)
{
    QJsonObject o;
    for (const TTextField &f : fields)
        o.insert(QLatin1String(f.key), c.*f.field);
    return o;
}

void readTexts(const QJsonObject &o, TConfig &c, std::span<const TTextField> fields)
{
    for (const TTextField &f : fields)
        c.*f.field = o.value(QLatin1String(f.key)).toString();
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
        root.insert(QStringLiteral("company"), texts(edits.values, CompanyFields));
    if (edits.program) {
        QJsonObject program = texts(edits.values, ProgramFields);
        program.insert(QStringLiteral("fieldsProgram"), edits.fieldsProgram);
        for (const auto &[key, field] : DateFields) {
            const QDate d = edits.values.*field;
            program.insert(QLatin1String(key), d.isValid() && d != ZeroDate ? d.toString(Qt::ISODate) : QString());
        }
        root.insert(QStringLiteral("program"), program);
    }
    writeFileWhole(path, QJsonDocument(root).toJson());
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
    if (!doc.isObject())
        unreadable(path, error.error != QJsonParseError::NoError ? error.errorString()
                                                                  : TranslateMsg(QStringLiteral("it holds no kept edits.")));
    const QJsonObject root = doc.object();
    TPendingEdits edits;
    if (const QJsonValue company = root.value(QStringLiteral("company")); company.isObject()) {
        edits.company = true;
        readTexts(company.toObject(), edits.values, CompanyFields);
    }
    if (const QJsonValue value = root.value(QStringLiteral("program")); value.isObject()) {
        const QJsonObject program = value.toObject();
        edits.program = true;
        readTexts(program, edits.values, ProgramFields);
        edits.fieldsProgram = program.value(QStringLiteral("fieldsProgram")).toString();
        for (const auto &[key, field] : DateFields) {
            const QDate d = QDate::fromString(program.value(QLatin1String(key)).toString(), Qt::ISODate);
            edits.values.*field = d.isValid() ? d : ZeroDate;
        }
    }
    return edits;
}
