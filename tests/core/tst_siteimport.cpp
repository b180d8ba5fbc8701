/*
 * Tests the site catalogue import. TDM1::UpdateSites takes sites.csv out of sites.zip in the
 * application folder, merges it into the Sites table and removes both files. A starter catalogue
 * fills the table when TDM1 opens on an empty one. makeZip builds archives with libzip, using
 * zeroSource to stream huge entries of zero bytes without holding them in memory. siteRows renders
 * each Sites row as one '|'-joined string in name order, with '-' for NULL, so whole tables
 * compare as string lists. TDataFixture gives each test its own data folder and records the
 * dialogs shown.
 */
#include "appdir.h"
#include "datafixture.h"
#include "dm.h"
#include "errors.h"
#include "showerror.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <zip.h>

namespace {

// When zeros is non-zero, data is ignored.
struct TEntry
{
    QString name;
    QByteArray data;
    qint64 zeros = 0; // this many zero bytes instead of data
};

// Produces `zeros` zero bytes for libzip, so a huge entry needs no memory.
zip_int64_t zeroSource(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    // state points at the count still to produce. Each read fills up to len zero bytes and lowers
    // the count, and a read of 0 ends the entry. The stat reply is only initialised, so no size is
    // announced in advance. Commands not handled return -1.
    auto *left = static_cast<qint64 *>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = std::min<qint64>(*left, qint64(len));
        std::memset(data, 0, size_t(n));
        *left -= n;
        return n;
    }
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

void makeZip(const QString &path, const QList<TEntry> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at the path.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(zip);
    // libzip reads the sources only at zip_close, so each counter needs a fixed address until
    // then. The list is sized once and never resized. For the same reason the caller's entry
    // buffers must outlive the call.
    QList<qint64> zeros(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TEntry &e = entries[i];
        zip_source_t *source = nullptr;
        if (e.zeros) {
            zeros[i] = e.zeros;
            source = zip_source_function(zip, zeroSource, &zeros[i]);
        } else {
            source = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        }
        QVERIFY(source);
        QVERIFY(zip_file_add(zip, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(zip), 0);
}

QString sitesFile(const TDataFixture &f)
{
    return f.dir.file(QStringLiteral("Sites.DAT"));
}

// The three flag columns are joined without separators, giving a string such as "010". The field
// order is name, home, submit, notes, flags, country, rating, dead, then search, update, user
// name, password and user notes.
QStringList siteRows(const TDataFixture &f)
{
    return sqlColumn(sitesFile(f), QStringLiteral(
        "SELECT SiteName || '|' || HomeUrl || '|' || SubmitUrl || '|' || Notes || '|' || QuorvaneFriendly || "
        "Pad || AntiFreeSpeech || '|' || CountryCode || '|' || coalesce(Rating, '-') || '|' || Dead || '|' || "
        "coalesce(SearchUrl, '-') || '|' || coalesce(UpdateUrl, '-') || '|' || coalesce(Username, '-') || '|' || "
        "coalesce(Password, '-') || '|' || coalesce(UserNotes, '-') FROM Sites ORDER BY SiteName"));
}

// Every file of a folder with its content.
QMap<QString, QByteArray> folderFiles(const QString &path)
{
    // Only files are listed, not subfolders, so a subfolder's contents are checked separately.
    QMap<QString, QByteArray> files;
    for (const QFileInfo &fi : QDir(path).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(fi.filePath());
        if (file.open(QIODevice::ReadOnly))
            files.insert(fi.fileName(), file.readAll());
    }
    return files;
}

void writeStarter(const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(StarterCatalogue()).path()));
    QFile file(StarterCatalogue());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TstSiteImport : public QObject
{
    Q_OBJECT

private slots:
    void catalogueLines_data();
    void catalogueLines();
    void updateKeepsUserFieldsAndRevivesDeadSite();
    void badRatingRollsEverythingBack();
    void noArchive();
    void archiveWithoutCatalogue();
    void hostileArchiveWritesOnlyTheCatalogue();
    void unreadableArchiveReported_data();
    void unreadableArchiveReported();
    void starterFillsOnlyAnEmptyTable();
    void damagedStarterLeavesTheListEmpty_data();
    void damagedStarterLeavesTheListEmpty();
    void shippedStarterCatalogue();
};

// Columns run as name, home, submit, notes, three flags, country, rating and dead, and anything
// past the tenth is ignored. Only the exact text "True" sets a flag, while the dead column also
// accepts "True". A field is trimmed and its quotes removed, with doubled quotes collapsing to
// one. A blank between the closing quote and the comma leaves the quotes in the text. Bytes that
// are not UTF-8 are read as Windows-1252.
void TstSiteImport::catalogueLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("row");
    QTest::newRow("all columns") << QByteArray("Site,http://h,http://s,Notes,True,True,True,DE,4,")
                                 << "Site|http://h|http://s|Notes|111|DE|4|0|-|-|-|-|-";
    QTest::newRow("quoted name with comma") << QByteArray("\"Soft, Inc\", h")
                                            << "Soft, Inc|h|||000||-|0|-|-|-|-|-";
    QTest::newRow("blank after the quotes") << QByteArray("\"Soft, Inc\" ,h")
                                            << "\"Soft, Inc\"|h|||000||-|0|-|-|-|-|-";
    QTest::newRow("doubled quotes") << QByteArray("\"Say \"\"hi\"\"\",h")
                                    << "Say \"hi\"|h|||000||-|0|-|-|-|-|-";
    QTest::newRow("letter case of True") << QByteArray("S,,,,true,TRUE,1,,,True")
                                         << "S||||000||-|1|-|-|-|-|-";
    QTest::newRow("blank line") << QByteArray("") << "||||000||-|0|-|-|-|-|-";
    QTest::newRow("columns past the tenth") << QByteArray("S,,,,,,,,-2,,extra,more")
                                            << "S||||000||-2|0|-|-|-|-|-";
    QTest::newRow("Windows-1252") << QByteArray("Caf\xe9,h") << QString::fromUtf8("Café|h|||000||-|0|-|-|-|-|-");
}

void TstSiteImport::catalogueLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, row);
    TDataFixture f;
    TDM1 dm;
    // Each line ends in CRLF, so Windows line ends must parse.
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), line + "\r\n"}});
    QVERIFY(dm.UpdateSites());
    QCOMPARE(siteRows(f), QStringList{row});
    QCOMPARE(f.dialogs.calls.size(), 0);
}

// The first TDM1 only creates the tables. The raw insert then adds a live row and a dead row, and
// SiteNames lists only live ones. The loose sites.csv is overwritten by the archive's copy, so
// "ignored" never becomes a row.
void TstSiteImport::updateKeepsUserFieldsAndRevivesDeadSite()
{
    TDataFixture f;
    {
        TDM1 dm;
    }
    sqlExec(sitesFile(f), QStringLiteral(
        "INSERT INTO Sites VALUES ('Kept', 'old', 'search', 'oldsub', 'upd', 'n', 'mine', 'me', 'pw', 1, 1, 1, "
        "'US', 5, 0), ('Dead', 'old', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL, 1)"));
    TDM1 dm;
    QCOMPARE(dm.SiteNames(), QStringList{u"Kept"_qs});
    f.dir.write(QStringLiteral("sites.csv"), "ignored,,,,,,,,,\n");
    makeZip(AppDir() + QStringLiteral("sites.zip"),
            {{QStringLiteral("sites.csv"), "Kept,new,newsub,note,,,,GB,,\nDead,back,,,,,,,3,false\nNew,h\n"}});
    QVERIFY(dm.UpdateSites());
    // Kept takes its catalogue columns from the new line, including cleared flags and a NULL
    // rating, but keeps its search and update addresses, user name, password and notes. "false" in
    // the dead column revives Dead. New is added.
    QCOMPARE(siteRows(f), (QStringList{u"Dead|back|||000||3|0|-|-|-|-|-"_qs,
                                       u"Kept|new|newsub|note|000|GB|-|0|search|upd|me|pw|mine"_qs,
                                       u"New|h|||000||-|0|-|-|-|-|-"_qs}));
    QCOMPARE(dm.SiteNames(), (QStringList{u"Dead"_qs, u"Kept"_qs, u"New"_qs}));
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("sites.zip")));
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("sites.csv")));
}

// The rating "many words" on row E undoes the whole import, including A's change and rows B to D.
// A single dialog is shown, with the application title, the message and no icon.
void TstSiteImport::badRatingRollsEverythingBack()
{
    TDataFixture f;
    TDM1 dm;
    dm.UpdateSites();
    sqlExec(sitesFile(f), QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, Rating) VALUES ('A', 'a', 1)"));
    const QStringList before = siteRows(f);
    makeZip(AppDir() + QStringLiteral("sites.zip"),
            {{QStringLiteral("sites.csv"), "A,changed,,,,,,,2,\nB,,,,,,,,,\nC\nD,,,,,,,,4\nE,,,,,,,,many words,\n"}});
    QVERIFY(!dm.UpdateSites());
    QCOMPARE(f.dialogs.texts(),
             QStringList{ApplicationTitle() + QStringLiteral("|'many words' is not a valid integer value")});
    QCOMPARE(f.dialogs.calls[0].icon, TDialogs::Icon::None);
    QCOMPARE(siteRows(f), before);
    // Nothing is left open: the next import works.
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), "B\n"}});
    QVERIFY(dm.UpdateSites());
}

// Without sites.zip the update returns false without a dialog, and a loose sites.csv is neither
// imported nor removed.
void TstSiteImport::noArchive()
{
    TDataFixture f;
    TDM1 dm;
    f.dir.write(QStringLiteral("sites.csv"), "A\n");
    QVERIFY(!dm.UpdateSites());
    QCOMPARE(f.dialogs.calls.size(), 0);
    QVERIFY(QFile::exists(AppDir() + QStringLiteral("sites.csv")));
    QVERIFY(siteRows(f).isEmpty());
}

// An archive without a catalogue raises EFileError with no dialog, and neither the archive nor its
// other entries are left in the folder.
void TstSiteImport::archiveWithoutCatalogue()
{
    TDataFixture f;
    TDM1 dm;
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("readme.txt"), "hello"}});
    QVERIFY_THROWS_EXCEPTION(EFileError, dm.UpdateSites());
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("sites.zip")));
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("readme.txt")));
    QCOMPARE(f.dialogs.calls.size(), 0);
    QVERIFY(siteRows(f).isEmpty());
}

// The archive tries to write above the folder and to replace program, settings and language files,
// and its catalogue sits in a subfolder. The "Good" row shows sub/sites.csv is still read. Yet no
// other file changes, sub stays empty, and nothing appears above the folder.
void TstSiteImport::hostileArchiveWritesOnlyTheCatalogue()
{
    TDataFixture f;
    TDM1 dm;
    f.dir.write(QStringLiteral("kelsprint.ini"), "[Config]\nLanguage=English\n");
    f.dir.write(QStringLiteral("kelsprint"), "program");
    f.dir.write(QStringLiteral("Deutsch.lng"), "[Translations]\n");
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("sub")));
    const QString outside = QFileInfo(f.dir.path()).dir().filePath(QStringLiteral("kelsprint.ini"));
    const bool outsideExisted = QFile::exists(outside);
    makeZip(AppDir() + QStringLiteral("sites.zip"),
            {{QStringLiteral("../kelsprint.ini"), "[Config]\nLanguage=Evil\n"},
             {QStringLiteral("kelsprint"), "evil program"},
             {QStringLiteral("Deutsch.lng"), "[Translations]\nForm1.Caption=Evil\n"},
             {QStringLiteral("sub/sites.csv"), "Good,h\n"}});
    // The snapshot leaves out sites.zip because the import deletes it. The table files are removed
    // from both sides below because the import writes them.
    QMap<QString, QByteArray> before = folderFiles(f.dir.path());
    before.remove(QStringLiteral("sites.zip"));

    QVERIFY(dm.UpdateSites());
    QCOMPARE(siteRows(f), QStringList{u"Good|h|||000||-|0|-|-|-|-|-"_qs});
    QMap<QString, QByteArray> after = folderFiles(f.dir.path());
    for (const QString &table : {u"Sites.DAT"_qs, u"Programs.DAT"_qs, u"ProgSite.DAT"_qs}) {
        before.remove(table);
        after.remove(table);
    }
    QCOMPARE(after, before);
    QCOMPARE(QDir(f.dir.file(QStringLiteral("sub"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(QFile::exists(outside), outsideExisted);
}

void TstSiteImport::unreadableArchiveReported_data()
{
    QTest::addColumn<QByteArray>("archive"); // empty: one whose catalogue expands past the limit
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 this is no archive");
    QTest::newRow("expands past the limit") << QByteArray();
}

void TstSiteImport::unreadableArchiveReported()
{
    QFETCH(QByteArray, archive);
    TDataFixture f;
    TDM1 dm;
    const QString path = AppDir() + QStringLiteral("sites.zip");
    // One byte over 256 MiB, streamed by zeroSource.
    if (archive.isEmpty())
        makeZip(path, {{QStringLiteral("sites.csv"), {}, 256LL * 1024 * 1024 + 1}});
    else
        f.dir.write(QStringLiteral("sites.zip"), archive);
    QMap<QString, QByteArray> before = folderFiles(f.dir.path());
    before.remove(QStringLiteral("sites.zip"));

    QVERIFY_THROWS_EXCEPTION(EFileError, dm.UpdateSites());
    // Both kinds of archive give the same "Extract Error" dialog naming the path, then throw. The
    // folder ends as before without the archive, so the archive is deleted and nothing is
    // extracted.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Extract Error|Could not extract: ") + path});
    QCOMPARE(f.dialogs.calls[0].icon, TDialogs::Icon::None);
    QCOMPARE(folderFiles(f.dir.path()), before);
}

// Opening on an empty table loads the starter. "False,True,False" becomes "010", and the row
// marked dead is kept but left out of SiteNames.
void TstSiteImport::starterFillsOnlyAnEmptyTable()
{
    TDataFixture f;
    writeStarter("A,http://a,http://a/submit,\"Notes, with a comma\",False,True,False,,,False\n"
                 "B,http://b\nGone,http://g,,,,,,US,,True\n");
    {
        TDM1 dm;
        QCOMPARE(siteRows(f), (QStringList{u"A|http://a|http://a/submit|Notes, with a comma|010||-|0|-|-|-|-|-"_qs,
                                           u"B|http://b|||000||-|0|-|-|-|-|-"_qs,
                                           u"Gone|http://g|||000|US|-|1|-|-|-|-|-"_qs}));
        QCOMPARE(dm.SiteNames(), (QStringList{u"A"_qs, u"B"_qs}));
        // The maker's first catalogue is still newer, and replaces the rows.
        QCOMPARE(f.config.SiteVer, 0.0);
        makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), "A,http://a2\n"}});
        QVERIFY(dm.UpdateSites());
        QCOMPARE(siteRows(f).value(0), u"A|http://a2|||000||-|0|-|-|-|-|-"_qs);
    }
    // The user's list is never filled again: not after deleting sites, not
    // with only dead ones left.
    sqlExec(sitesFile(f), QStringLiteral("DELETE FROM Sites WHERE NOT Dead"));
    TDM1 dm;
    QVERIFY(dm.SiteNames().isEmpty());
    QCOMPARE(siteRows(f).size(), 1);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TstSiteImport::damagedStarterLeavesTheListEmpty_data()
{
    QTest::addColumn<QByteArray>("starter"); // empty: a folder in its place
    QTest::newRow("words for a rating") << QByteArray("A,h\nB,h,,,,,,,five,\n");
    QTest::newRow("zero bytes") << QByteArray(512, '\0');
    QTest::newRow("a folder") << QByteArray();
}

// A bad rating, NUL bytes, or a folder in the starter's place each leave the table empty without a
// dialog.
void TstSiteImport::damagedStarterLeavesTheListEmpty()
{
    QFETCH(QByteArray, starter);
    TDataFixture f;
    if (starter.isEmpty())
        QVERIFY(QDir().mkpath(StarterCatalogue()));
    else
        writeStarter(starter);
    TDM1 dm;
    QVERIFY(dm.SiteNames().isEmpty());
    QVERIFY(siteRows(f).isEmpty());
    QCOMPARE(f.dialogs.calls.size(), 0);
    // The update works as ever.
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), "A,h\n"}});
    QVERIFY(dm.UpdateSites());
    QCOMPARE(dm.SiteNames(), QStringList{u"A"_qs});
}

// The catalogue the program ships with, as the build puts it beside the
// program: 26 sites in ten columns, one of them dead.
void TstSiteImport::shippedStarterCatalogue()
{
    TDataFixture f;
    QFile shipped(qEnvironmentVariable("QS_APP_DIR") + QStringLiteral("/catalogue/sites.csv"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    writeStarter(shipped.readAll());
    TDM1 dm;
    QCOMPARE(dm.SiteNames().size(), 25);
    const QString sites = sitesFile(f);
    QCOMPARE(sqlValue(sites, u"SELECT count(*) FROM Sites"_qs), u"26"_qs);
    QCOMPARE(sqlValue(sites, u"SELECT count(*) FROM Sites WHERE Pad"_qs), u"23"_qs);
    QCOMPARE(sqlValue(sites, u"SELECT count(*) FROM Sites WHERE QuorvaneFriendly OR AntiFreeSpeech "
                             "OR Rating IS NOT NULL OR HomeUrl NOT LIKE 'https://%'"_qs), u"0"_qs);
    QCOMPARE(sqlColumn(sites, u"SELECT SiteName || '|' || CountryCode FROM Sites WHERE Dead OR CountryCode <> ''"_qs),
             QStringList{u"Tucows Downloads|US"_qs});
    QCOMPARE(sqlValue(sites, u"SELECT Notes FROM Sites WHERE SiteName = 'SharewareTown'"_qs),
             u"PAD by form or e-mail, polled daily."_qs);
    QCOMPARE(sqlValue(sites, u"SELECT Notes FROM Sites WHERE SiteName = 'Apponic'"_qs),
             u"PAD address; icon at least 128\u00d7128."_qs);
}

QTEST_GUILESS_MAIN(TstSiteImport)
#include "tst_siteimport.moc"
