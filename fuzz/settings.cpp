// The settings file "kelsprint.ini", edited by hand or by other programs,
// through the INI reader and TConfig::Load. Whatever Load reads, Save writes
// it so that it reads back the same, and a value written through the INI
// reader reads back as it was written.
#include "fuzzsupport.h"
#include "fuzztarget.h"

#include "appdir.h"
#include "config.h"
#include "errors.h"
#include "inifile.h"
#include "scratchdir.h"

#include <QFile>
#include <QRegularExpression>

namespace {

TScratchDir *scratch = nullptr;

QByteArray readBack(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    FuzzCoreApplication(argc, argv);
    scratch = new TScratchDir;
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const QString path = AppDir() + QStringLiteral("kelsprint.ini");
    WriteBytes(path, bytes);

    TConfig config;
    config.Load();
    // Saved and loaded again, the settings come out of a second save unchanged.
    config.Save();
    const QByteArray first = readBack(path);
    TConfig again;
    again.Load();
    again.Save();
    FUZZ_CHECK(readBack(path) == first);

    // A value written into the damaged file reads back as written: cut at its
    // first line break and at the longest value the reader returns.
    WriteBytes(path, bytes);
    QString value = QString::fromUtf8(bytes.left(TIniFile::MaxValueLength / 2));
    {
        TIniFile ini(path);
        ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
        ini.save();
    }
    const qsizetype lineBreak = value.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (lineBreak >= 0)
        value.truncate(lineBreak);
    const TIniFile ini(path);
    FUZZ_CHECK(ini.readError().isEmpty());
    FUZZ_CHECK(ini.readString(QStringLiteral("fuzz"), QStringLiteral("VALUE"), QStringLiteral("none")) == value);
}
