#include "config.h"

#include "appdir.h"
#include "errors.h"
#include "fieldregistry.h"
#include "inifile.h"
#include "localeformat.h"
#include "translatemsg.h"

TConfig *AppConfig = nullptr;

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kOptions = QStringLiteral("Options");

QString settingsPath()
{
    return AppDir() + QStringLiteral("kelsprint.ini");
}

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// The settings file; a file that exists but cannot be read is an error.
TIniFile readSettings()
{
    TIniFile ini(settingsPath());
    if (!ini.readError().isEmpty())
        throw EFileError(TranslateMsg(QStringLiteral("Cannot read the settings file \"%1\": %2"))
                             .arg(ini.fileName(), ini.readError()));
    return ini;
}

QDate readDate(const TIniFile &ini, const QString &section, const QString &k)
{
    const QString text = ini.readString(section, k, QString());
    QDate d = ParseShortDate(text);
    // The formats follow the chosen language; a file saved before that was
    // so holds the user's own.
    if (!d.isValid())
        d = ParseShortDate(text, QLocale::system());
    // No date is invented: an empty key, or one that names no date, is no date.
    return d.isValid() ? d : ZeroDate;
}

// Date text; empty for no date.
QString dateText(QDate d)
{
    return d.isValid() && d != ZeroDate ? FormatShortDate(d) : QString();
}

} // namespace

void TConfig::Load()
{
    const TIniFile ini = readSettings();

    LastPADPath = ini.readString(kConfig, QStringLiteral("LastPADPath"), AppDir());
    LastArcPath = ini.readString(kConfig, QStringLiteral("LastArcPath"), AppDir());
    Language = ini.readString(kConfig, QStringLiteral("Language"), QStringLiteral("English"));
    for (const TField &f : Fields) {
        if (!f.key)
            continue;
        const QString section = latin(f.section), k = latin(f.key);
        if (f.isDate())
            this->*f.date = readDate(ini, section, k);
        else
            this->*f.text = ini.readString(section, k, latin(f.keyDefault));
    }
    // A size that is not a whole number reads as 0, and the rest of the file
    // is read as usual.
    bool ok = false;
    const qlonglong size = FileSize.toLongLong(&ok);
    if (!ok) {
        FileSize = QStringLiteral("0");
        FileSizeK = QStringLiteral("0");
    } else {
        FileSizeK = QString::number(size / 1024); // C++ division rounds toward zero
    }
    SiteEffects = true;
    SiteVer = ParseLocaleNumber(ini.readString(kOptions, QStringLiteral("SiteVer"), QString()), 1);
    UpdateUrl = ini.readString(kOptions, QStringLiteral("UpdateUrl"), QString());
}

void TConfig::Save()
{
    // Writing over a file that could not be read would drop every key of it
    // that we do not know.
    TIniFile ini = readSettings();
    ini.writeString(kConfig, QStringLiteral("LastPADPath"), LastPADPath);
    ini.writeString(kConfig, QStringLiteral("LastArcPath"), LastArcPath);
    ini.writeString(kConfig, QStringLiteral("Language"), Language);
    // Each section's texts, then its dates.
    for (const bool dates : {false, true})
        for (const TField &f : Fields)
            if (f.key && f.isDate() == dates)
                ini.writeString(latin(f.section), latin(f.key),
                                dates ? dateText(this->*f.date) : this->*f.text);
    ini.writeString(kOptions, QStringLiteral("SiteVer"), FormatLocaleNumber(SiteVer));
    ini.save();
}
