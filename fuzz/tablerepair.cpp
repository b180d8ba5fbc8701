// A table file that a crash or a disk damaged: a sound site table of a few
// pages with bytes overwritten where the input says, opened by the data
// module. Whatever the damage, the table opens (repaired when needed), is
// sound, and every row reads, through the data module and straight from the
// file.
//
// The input is a list of 4-byte records: a 24-bit offset into the file (taken
// modulo its size) and the byte to write there.
#include "fuzzsupport.h"
#include "fuzztarget.h"

#include "appdir.h"
#include "datafixture.h"
#include "dm.h"
#include "tables.h"

#include <QDir>

namespace {

QByteArray pristine;

// A site table spread over several pages, with long texts on overflow pages.
QByteArray soundTable()
{
    TDataFixture fixture;
    QByteArray csv;
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "Site " + n + ",http://site" + n + ".example.com,http://site" + n + ".example.com/submit,\""
               + QByteArray(i % 7 == 0 ? 3000 : 60, char('a' + i % 26)) + "\",True,False,False,US," + n
               + (i % 5 == 0 ? ",True\r\n" : ",False\r\n");
    }
    QDir().mkpath(ShareDir() + QStringLiteral("catalogue"));
    WriteBytes(StarterCatalogue(), csv);
    {
        TDM1 dm;
        FUZZ_CHECK(dm.SiteNames().size() == 32);
    }
    QFile file(fixture.dir.file(SitesTable().fileName()));
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    FuzzCoreApplication(argc, argv);
    pristine = soundTable();
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    QByteArray damaged = pristine;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const std::size_t offset = (std::size_t(data[i]) << 16 | std::size_t(data[i + 1]) << 8 | data[i + 2])
                                   % std::size_t(damaged.size());
        damaged[qsizetype(offset)] = char(data[i + 3]);
    }

    TDataFixture fixture;
    const QString table = fixture.dir.file(SitesTable().fileName());
    WriteBytes(table, damaged);
    TDM1 dm;
    FUZZ_CHECK(dm.isOpen(SitesTable()));
    for (int i = 0; i < dm.SiteNames().size(); ++i)
        FUZZ_CHECK(dm.Site(i).SiteName == dm.SiteNames().at(i));
    FUZZ_CHECK(Integrity(table) == QLatin1String("ok"));
    TableRows(table, SitesTable().name);
}
