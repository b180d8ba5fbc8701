/*
 * Drives the site catalogue import end to end: most tests build a zip archive with libzip, place
 * it as sites.zip in the working folder, call UpdateSites on a TDM1 over a TDataFixture folder and
 * read the Sites table back with SQL. The helpers forge archives, including entries of streamed
 * zero bytes and raw edits of the zip end record and headers, to make archives that lie about
 * their unpacked size or list one entry many times. siteRows flattens each row into one
 * pipe-joined string so that whole tables compare as string lists. Failure cases also check the
 * dialog texts and that the folder and table are left as they were.
 */
#include "appdir.h"
#include "datafixture.h"
#include "dm.h"
#include "errors.h"
#include "httptestserver.h"
#include "showerror.h"
#include "updatecheck.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <zip.h>

namespace {

// One archive entry for makeZip: a name inside the archive and either literal bytes or, when zeros
// is non-zero, that many zero bytes streamed through zeroSource.
struct TEntry
{
    // May hold folder parts such as sub/ or ../, stored in the archive exactly as given.
    QString name;
    QByteArray data;
    qint64 zeros = 0; // this many zero bytes instead of data
};

// Produces `zeros` zero bytes for libzip, so a huge entry needs no memory.
zip_int64_t zeroSource(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    // state points at the count still to deliver; each read hands out min(left, len) zeros and
    // subtracts them, so 100 MiB read in 1 MiB chunks takes 100 reads and the next returns 0,
    // ending the entry.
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
        // The stat is initialised with no field marked valid, so libzip learns the size only by
        // reading the stream.
        zip_stat_init(st);
        return sizeof(zip_stat_t);
    }
    // Only these commands are announced; any other reaches the default branch and fails.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

// Writes the entries to a new archive at path, replacing any file there. libzip reads the sources
// only inside zip_close, so the bytes of entries and the counters in zeros must live until then;
// zeros is sized once up front so &zeros[i] never moves while later entries are added.
void makeZip(const QString &path, const QList<TEntry> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(zip);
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
        // Names are marked as UTF-8 and stored as given, which the hostile-archive test relies on
        // for its ../ entry.
        QVERIFY(zip_file_add(zip, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(zip), 0);
}

// Little-endian fields of a zip archive, `width` bytes wide.
quint32 le(const QByteArray &bytes, qsizetype at, int width)
{
    // Builds the value from the highest byte down: bytes 01 02 at `at` with width 2 give 0x0201.
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

void setLe(QByteArray &bytes, qsizetype at, int width, quint32 value)
{
    // The inverse of le: writes the low width bytes of value, lowest first, and drops higher bits,
    // so width 2 keeps only value & 0xFFFF.
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char(quint8(value >> (8 * i)));
}

// Offset of the end record of an archive without a comment.
qsizetype endRecord(const QByteArray &zip)
{
    // With no archive comment the end record is the last 22 bytes, so its signature sits at size -
    // 22; anything else stops the whole run through qFatal rather than failing one test.
    const qsizetype end = zip.size() - 22;
    if (end < 0 || le(zip, end, 4) != 0x06054b50)
        qFatal("not a zip archive without a comment");
    return end;
}

// The archive with its directory listed `times` over: every copy names the
// same entries, stored once.
QByteArray repeatDirectory(const QByteArray &zip, int times)
{
    // Reads the total entry count (offset 10), the directory size (12) and the directory offset
    // (16) from the end record.
    const qsizetype end = endRecord(zip);
    const quint32 entries = le(zip, end + 10, 2), size = le(zip, end + 12, 4), offset = le(zip, end + 16, 4);
    // The data before the directory is unchanged, so the directory offset still holds and only the
    // two counts at 8 and 10 and the size at 12 are rewritten. The counts are 16 bits wide, so
    // entries × times must stay below 65536. Example: one 100 MiB entry repeated 100 times lists
    // 100 entries claiming 10,000 MiB while the file holds the data once.
    QByteArray out = zip.left(offset) + zip.mid(offset, size).repeated(times) + zip.mid(end);
    const qsizetype newEnd = out.size() - 22;
    setLe(out, newEnd + 8, 2, entries * quint32(times));
    setLe(out, newEnd + 10, 2, entries * quint32(times));
    setLe(out, newEnd + 12, 4, size * quint32(times));
    return out;
}

// The archive of one entry, claiming `size` bytes unpacked in its local
// header and in the directory.
QByteArray claimSize(QByteArray zip, quint32 size)
{
    // The single entry starts at offset 0, so its local header keeps the unpacked size at 22; its
    // directory record keeps it at 24. A value of 0xFFFFFFFF there means the size lives in a zip64
    // field this edit would not reach, so that case stops the run.
    const qsizetype end = endRecord(zip);
    const qsizetype dir = le(zip, end + 16, 4);
    if (le(zip, 22, 4) == 0xFFFFFFFF || le(zip, dir + 24, 4) == 0xFFFFFFFF)
        qFatal("sizes kept in a zip64 field");
    setLe(zip, 22, 4, size);
    setLe(zip, dir + 24, 4, size);
    return zip;
}

QByteArray zipBytes(const QList<TEntry> &entries)
{
    // Makes the archive as a file under AppDir and returns its bytes, deleting the file
    // afterwards; if the file cannot be opened the result is empty.
    const QString path = AppDir() + QStringLiteral("made.zip");
    makeZip(path, entries);
    QFile file(path);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    file.remove();
    return bytes;
}

QString sitesFile(const TDataFixture &f)
{
    return f.dir.file(QStringLiteral("Sites.DAT"));
}

QStringList siteRows(const TDataFixture &f)
{
    // Column order: name, home, submit, notes, the three flags run together as one group such as
    // 111 or 010, country, rating, dead, search, update, username, password, user notes; nullable
    // columns show '-' for NULL. Rows come back sorted by name.
    return SqlColumn(sitesFile(f), QStringLiteral(
        "SELECT SiteName || '|' || HomeUrl || '|' || SubmitUrl || '|' || Notes || '|' || QuorvaneFriendly || "
        "Pad || AntiFreeSpeech || '|' || CountryCode || '|' || coalesce(Rating, '-') || '|' || Dead || '|' || "
        "coalesce(SearchUrl, '-') || '|' || coalesce(UpdateUrl, '-') || '|' || coalesce(Username, '-') || '|' || "
        "coalesce(Password, '-') || '|' || coalesce(UserNotes, '-') FROM Sites ORDER BY SiteName"));
}

// Every file of a folder with its content.
QMap<QString, QByteArray> folderFiles(const QString &path)
{
    // Only files at the top level, hidden ones included; subfolders are not entered and a file
    // that will not open is left out.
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
    // The starter catalogue's folder may not exist yet in a fresh fixture, so it is created first.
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
    void hostileArchiveWritesOnlyTheCatalogue();
    void unreadableArchiveReported_data();
    void unreadableArchiveReported();
    void staleCatalogueNeverImported();
    void catalogueLimits_data();
    void catalogueLimits();
    void catalogueRowsBounded_data();
    void catalogueRowsBounded();
    void longImportLetsEventsThrough();
    void starterFillsOnlyAnEmptyTable();
    void damagedStarterLeavesTheListEmpty_data();
    void damagedStarterLeavesTheListEmpty();
    void shippedStarterCatalogue();
};

void TstSiteImport::catalogueLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("row");
    // A catalogue line has ten columns: name, home, submit, notes, three flags, country, rating,
    // dead. Here True,True,True gives the flag group 111, rating 4 is kept, and the empty tenth
    // column leaves dead at 0.
    QTest::newRow("all columns") << QByteArray("Site,http://h,http://s,Notes,True,True,True,DE,4,")
                                 << "Site|http://h|http://s|Notes|111|DE|4|0|-|-|-|-|-";
    QTest::newRow("quoted name with comma") << QByteArray("\"Soft, Inc\", h")
                                            << "Soft, Inc|h|||000||-|0|-|-|-|-|-";
    // A blank between the closing quote and the comma leaves the quotes in the name, as
    // SplitFields does.
    QTest::newRow("blank after the quotes") << QByteArray("\"Soft, Inc\" ,h")
                                            << "\"Soft, Inc\"|h|||000||-|0|-|-|-|-|-";
    QTest::newRow("doubled quotes") << QByteArray("\"Say \"\"hi\"\"\",h")
                                    << "Say \"hi\"|h|||000||-|0|-|-|-|-|-";
    // Only the exact word True sets a flag: true, TRUE and 1 leave the group at 000, while True in
    // the tenth column marks the row dead.
    QTest::newRow("letter case of True") << QByteArray("S,,,,true,TRUE,1,,,True")
                                         << "S||||000||-|1|-|-|-|-|-";
    QTest::newRow("blank line") << QByteArray("") << "||||000||-|0|-|-|-|-|-";
    // Columns past the tenth are ignored, and a negative rating is stored as given.
    QTest::newRow("columns past the tenth") << QByteArray("S,,,,,,,,-2,,extra,more")
                                            << "S||||000||-2|0|-|-|-|-|-";
    // The line is not UTF-8; the expected row shows how the import reads it.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xe9,h") << QString::fromUtf8("Café|h|||000||-|0|-|-|-|-|-");
}

void TstSiteImport::catalogueLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, row);
    TDataFixture f;
    TDM1 dm;
    // Each line becomes the only row of a fresh table; the CR LF ending in the archive must not
    // leak into the last column.
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), line + "\r\n"}});
    QVERIFY(dm.UpdateSites());
    QCOMPARE(siteRows(f), QStringList{row});
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TstSiteImport::updateKeepsUserFieldsAndRevivesDeadSite()
{
    TDataFixture f;
    {
        // A first module creates the table files and is closed, so the raw INSERT below writes
        // into the current layout and the next module reads it at start.
        TDM1 dm;
    }
    // Values follow the table's column order: name, home, search, submit, update, notes, user
    // notes, username, password, three flags, country, rating, dead.
    SqlExec(sitesFile(f), QStringLiteral(
        "INSERT INTO Sites VALUES ('Kept', 'old', 'search', 'oldsub', 'upd', 'n', 'mine', 'me', 'pw', 1, 1, 1, "
        "'US', 5, 0), ('Dead', 'old', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL, 1)"));
    TDM1 dm;
    // SiteNames leaves out dead sites, so only Kept is listed before the update.
    QCOMPARE(dm.SiteNames(), QStringList{u"Kept"_qs});
    f.dir.write(QStringLiteral("sites.csv"), "ignored,,,,,,,,,\n");
    makeZip(AppDir() + QStringLiteral("sites.zip"),
            {{QStringLiteral("sites.csv"), "Kept,new,newsub,note,,,,GB,,\nDead,back,,,,,,,3,false\nNew,h\n"}});
    // Kept takes the catalogue's home, submit, notes and country, and its flags and rating are
    // reset from the empty columns, while search, update, username, password and user notes stay;
    // Dead gets rating 3 and false in its tenth column, which revives it; New is added.
    QVERIFY(dm.UpdateSites());
    QCOMPARE(siteRows(f), (QStringList{u"Dead|back|||000||3|0|-|-|-|-|-"_qs,
                                       u"Kept|new|newsub|note|000|GB|-|0|search|upd|me|pw|mine"_qs,
                                       u"New|h|||000||-|0|-|-|-|-|-"_qs}));
    QCOMPARE(dm.SiteNames(), (QStringList{u"Dead"_qs, u"Kept"_qs, u"New"_qs}));
    // A successful import removes the archive.
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("sites.zip")));
    // A catalogue left beside the program is neither read nor touched.
    QCOMPARE(f.dir.read(QStringLiteral("sites.csv")), QByteArray("ignored,,,,,,,,,\n"));
}

void TstSiteImport::badRatingRollsEverythingBack()
{
    TDataFixture f;
    TDM1 dm;
    // The result is ignored: there is no archive to import yet.
    dm.UpdateSites();
    SqlExec(sitesFile(f), QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl, Rating) VALUES ('A', 'a', 1)"));
    const QStringList before = siteRows(f);
    // Every line but the last is valid; the bad rating on E must undo A's change and the additions
    // of B, C and D as well, since the whole table is compared with its state before.
    makeZip(AppDir() + QStringLiteral("sites.zip"),
            {{QStringLiteral("sites.csv"), "A,changed,,,,,,,2,\nB,,,,,,,,,\nC\nD,,,,,,,,4\nE,,,,,,,,many words,\n"}});
    QVERIFY(!dm.UpdateSites());
    QCOMPARE(f.dialogs.texts(),
             QStringList{ApplicationTitle() + QStringLiteral("|'many words' is not a valid integer value")});
    // The error box has the application title as caption and no icon.
    QCOMPARE(f.dialogs.calls[0].icon, TDialogs::Icon::None);
    QCOMPARE(siteRows(f), before);
    // Nothing is left open: the next import works.
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), "B\n"}});
    // A second import succeeding shows the failed one left no transaction open.
    QVERIFY(dm.UpdateSites());
}

void TstSiteImport::noArchive()
{
    TDataFixture f;
    TDM1 dm;
    f.dir.write(QStringLiteral("sites.csv"), "A\n");
    // A loose sites.csv without an archive is not imported: the call fails without a dialog and
    // leaves the file where it is.
    QVERIFY(!dm.UpdateSites());
    QCOMPARE(f.dialogs.calls.size(), 0);
    QVERIFY(QFile::exists(AppDir() + QStringLiteral("sites.csv")));
    QVERIFY(siteRows(f).isEmpty());
}

void TstSiteImport::hostileArchiveWritesOnlyTheCatalogue()
{
    TDataFixture f;
    TDM1 dm;
    // Files the archive tries to replace: a settings file, the program file and a language file,
    // plus an empty folder for the nested entry.
    f.dir.write(QStringLiteral("kelsprint.ini"), "[Config]\nLanguage=English\n");
    f.dir.write(QStringLiteral("kelsprint"), "program");
    f.dir.write(QStringLiteral("Deutsch.lng"), "[Translations]\n");
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("sub")));
    // The settings file one folder up may exist from elsewhere, so only whether it exists is
    // compared.
    const QString outside = QFileInfo(f.dir.path()).dir().filePath(QStringLiteral("kelsprint.ini"));
    const bool outsideExisted = QFile::exists(outside);
    // The entries aim outside the folder with ../, at the program's own files, and into a
    // subfolder; only the catalogue found under sub/ may be used.
    makeZip(AppDir() + QStringLiteral("sites.zip"),
            {{QStringLiteral("../kelsprint.ini"), "[Config]\nLanguage=Evil\n"},
             {QStringLiteral("kelsprint"), "evil program"},
             {QStringLiteral("Deutsch.lng"), "[Translations]\nForm1.Caption=Evil\n"},
             {QStringLiteral("sub/sites.csv"), "Good,h\n"}});
    QMap<QString, QByteArray> before = folderFiles(f.dir.path());
    // The import deletes the archive on success, so it is taken out of the expected state.
    before.remove(QStringLiteral("sites.zip"));

    QVERIFY(dm.UpdateSites());
    QCOMPARE(siteRows(f), QStringList{u"Good|h|||000||-|0|-|-|-|-|-"_qs});
    QMap<QString, QByteArray> after = folderFiles(f.dir.path());
    // The three table files change with the import, so they are left out of the comparison.
    for (const QString &table : {u"Sites.DAT"_qs, u"Programs.DAT"_qs, u"ProgSite.DAT"_qs}) {
        before.remove(table);
        after.remove(table);
    }
    QCOMPARE(after, before);
    // Nothing was extracted into sub.
    QCOMPARE(QDir(f.dir.file(QStringLiteral("sub"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(QFile::exists(outside), outsideExisted);
}

void TstSiteImport::unreadableArchiveReported_data()
{
    QTest::addColumn<QByteArray>("archive"); // empty: made by the test
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    // Kind 0 uses the bytes as given; kind 1 is an archive without sites.csv; kind 2 is one entry
    // of 100 MiB of zeros whose directory is repeated 100 times, claiming 10,000 MiB against the
    // 268435456-byte (256 MiB) limit.
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 this is no archive") << 0 << "Not a zip archive";
    QTest::newRow("no catalogue in it") << QByteArray() << 1 << "the archive holds no sites.csv";
    QTest::newRow("one 100 MiB entry listed a hundred times")
        << QByteArray() << 2 << "the archive expands to more than 268435456 bytes";
}

// Whatever catalogue an earlier run left beside the program, an archive that
// cannot be extracted imports nothing and says why in one box.
void TstSiteImport::unreadableArchiveReported()
{
    QFETCH(QByteArray, archive);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    TDataFixture f;
    TDM1 dm;
    if (kind == 1)
        archive = zipBytes({{QStringLiteral("readme.txt"), "hello"}});
    else if (kind == 2)
        archive = repeatDirectory(zipBytes({{QStringLiteral("sites.csv"), {}, 100LL * 1024 * 1024}}), 100);
    // A stale sites.csv is placed beside the archive; it must be neither imported nor removed.
    f.dir.write(QStringLiteral("sites.zip"), archive);
    f.dir.write(QStringLiteral("sites.csv"), "Stale,http://stale\n");
    const QMap<QString, QByteArray> before = folderFiles(f.dir.path());
    QStringList progress;

    // The callback records every progress text the import reports.
    QVERIFY(!dm.UpdateSites([&](const QString &t) { progress << t; }));
    const QString path = AppDir() + QStringLiteral("sites.zip");
    // The dialog's caption is Extract Error, and its text names the full archive path and the
    // reason.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Extract Error|Could not extract %1: %2").arg(path, reason)});
    QCOMPARE(f.dialogs.calls[0].icon, TDialogs::Icon::None);
    QVERIFY(siteRows(f).isEmpty());
    QMap<QString, QByteArray> after = folderFiles(f.dir.path());
    // Whether the archive itself survives is not checked: its entry is put back before the folder
    // is compared.
    after.insert(QStringLiteral("sites.zip"), archive);
    QCOMPARE(after, before);
    // The repeated directory is refused before anything is unpacked.
    if (kind == 2)
        QCOMPARE(progress, QStringList());
}

// The whole way from the update check: the failed extraction leaves the
// catalogue version where it was.
void TstSiteImport::staleCatalogueNeverImported()
{
    TDataFixture f;
    TDM1 dm;
    THttpTestServer server;
    // The update check is pointed at the local server, with the installed catalogue at version 1.
    f.config.UpdateUrl = server.url();
    f.config.SiteVer = 1;
    // The server advertises catalogue version 2, so the check downloads sites.zip, whose bytes are
    // not an archive.
    server.setFile("/download/kpver.ini", "[Versions]\r\nKelsprintVer=1\r\nSiteVer=2\r\n");
    server.setFile("/download/sites.zip", "PK\x03\x04 this is no archive");
    f.dir.write(QStringLiteral("sites.csv"), "Stale,http://stale\n");
    // Only the last of the four members passed to TUpdateCheck is set: a callable that forwards
    // the progress callback to dm.UpdateSites.
    TUpdateCheck check({{}, {}, {}, [&dm](const auto &progress) { return dm.UpdateSites(progress); }});
    check.Check();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Extract Error|Could not extract %1: Not a zip archive")
                                                .arg(AppDir() + QStringLiteral("sites.zip"))});
    // The catalogue version stays at 1 after the failed import.
    QCOMPARE(f.config.SiteVer, 1.0);
    QVERIFY(siteRows(f).isEmpty());
}

void TstSiteImport::catalogueLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error"); // empty: imported
    // Kind 0 has 200,000 lines, the most accepted, and kind 1 one more; kind 2 is a real catalogue
    // just over 64 MiB; kind 3 unpacks 256 MiB + 1 zero bytes while its headers claim 1000, so the
    // refusal rests on what is unpacked, not on the claim.
    QTest::newRow("200,000 sites") << 0 << "";
    QTest::newRow("200,001 sites") << 1 << "The site catalogue lists more than 200000 sites; nothing was imported.";
    QTest::newRow("64 MiB and one line") << 2 << "The site catalogue is larger than 64 MiB; nothing was imported.";
    QTest::newRow("256 MiB claiming 1000 bytes")
        << 3 << "The site catalogue is larger than 64 MiB; nothing was imported.";
}

void TstSiteImport::catalogueLimits()
{
    QFETCH(int, kind);
    QFETCH(QString, error);
    TDataFixture f;
    TDM1 dm;
    SqlExec(sitesFile(f), QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl) VALUES ('A', 'kept')"));
    const QStringList before = siteRows(f);
    QByteArray archive;
    if (kind < 2) {
        QByteArray csv;
        // Each line is just a number used as a site name; together with the existing A the
        // accepted case ends with 200,001 rows.
        for (int i = 0; i < 200000 + kind; ++i)
            csv += QByteArray::number(i) + '\n';
        archive = zipBytes({{QStringLiteral("sites.csv"), csv}});
    } else if (kind == 2) {
        const QByteArray line = ",http://h," + QByteArray(1000, 'n') + '\n';
        QByteArray csv;
        // The loop stops at the first size above 64 MiB, so the catalogue exceeds the limit by at
        // most one line of about a thousand bytes.
        for (int i = 0; csv.size() <= 64 * 1024 * 1024; ++i)
            csv += QByteArray::number(i) + line;
        archive = zipBytes({{QStringLiteral("sites.csv"), csv}});
    } else {
        archive = claimSize(zipBytes({{QStringLiteral("sites.csv"), {}, 256LL * 1024 * 1024 + 1}}), 1000);
    }
    f.dir.write(QStringLiteral("sites.zip"), archive);
    if (error.isEmpty()) {
        QVERIFY(dm.UpdateSites());
        QCOMPARE(f.dialogs.calls.size(), 0);
        QCOMPARE(SqlValue(sitesFile(f), QStringLiteral("SELECT count(*) FROM Sites")), QStringLiteral("200001"));
        return;
    }
    QVERIFY(!dm.UpdateSites());
    QCOMPARE(f.dialogs.texts(), QStringList{ApplicationTitle() + u'|' + error});
    // A refused catalogue leaves the table exactly as before, with A still kept.
    QCOMPARE(siteRows(f), before);
}

void TstSiteImport::catalogueRowsBounded_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QString>("error"); // empty: imported
    const QByteArray name255 = QByteArray(255, 'n');
    QTest::newRow("line of 1 MiB, last") << "A\nB\n" + QByteArray(1024 * 1024, 'x')
                                         << "Line 3 of the site catalogue is longer than 65536 bytes.";
    QTest::newRow("line of 1 MiB after CR LF") << "A\r\n\r\n" + QByteArray(1024 * 1024, 'x') + "\r\nD\r\n"
                                               << "Line 3 of the site catalogue is longer than 65536 bytes.";
    // B, plus 65534 x's makes a line of exactly 65536 bytes, the longest accepted.
    QTest::newRow("line of 64 KiB") << "A\nB," + QByteArray(65534, 'x') + "\n" << "";
    QTest::newRow("site name of 256 characters")
        << "A\n" + name255 + "n,h\n" << "Line 2 of the site catalogue has a site name longer than 255 characters.";
    QTest::newRow("site name of 255 characters") << "A\n" + name255 + ",h\n" << "";
    // Each of these characters is four bytes in UTF-8 and two UTF-16 units, so 255 of them (1020
    // bytes, 510 units) pass: the name limit counts characters.
    QTest::newRow("255 characters beyond the BMP") << "A\n" + QByteArray("\xF0\x9F\x98\x80").repeated(255) + "\n"
                                                   << "";
}

void TstSiteImport::catalogueRowsBounded()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, error);
    TDataFixture f;
    TDM1 dm;
    // The result is ignored: there is no archive to import yet.
    dm.UpdateSites();
    SqlExec(sitesFile(f), QStringLiteral("INSERT INTO Sites (SiteName, HomeUrl) VALUES ('A', 'kept')"));
    const QStringList before = siteRows(f);
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), catalogue}});
    if (error.isEmpty()) {
        QVERIFY(dm.UpdateSites());
        // A is updated and the second line adds one site, so the table holds two rows.
        QCOMPARE(siteRows(f).size(), 2);
        QCOMPARE(f.dialogs.calls.size(), 0);
        return;
    }
    QVERIFY(!dm.UpdateSites());
    QCOMPARE(f.dialogs.texts(), QStringList{ApplicationTitle() + u'|' + error});
    QCOMPARE(siteRows(f), before);
    // A refused catalogue leaves no extracted sites.csv behind.
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("sites.csv")));
}

void TstSiteImport::longImportLetsEventsThrough()
{
    TDataFixture f;
    TDM1 dm;
    QByteArray csv;
    // 5000 lines keep the import busy while the timer's slot runs, which ticks > 0 later confirms.
    for (int i = 0; i < 5000; ++i)
        csv += "Site " + QByteArray::number(i) + ",http://h\n";
    makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), csv}});

    // A timer stands for the window's repainting; it also tries to start
    // another import, which must not begin inside this one.
    int ticks = 0;
    int secondImports = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The first tick replaces the archive; every tick then calls UpdateSites again, which must
        // return false while the first import runs.
        if (ticks++ == 0)
            makeZip(AppDir() + QStringLiteral("sites.zip"), {{QStringLiteral("sites.csv"), "Second\n"}});
        secondImports += dm.UpdateSites() ? 1 : 0;
    });
    timer.start(0);
    QStringList progress;
    QVERIFY(dm.UpdateSites([&](const QString &t) { progress << t; }));
    timer.stop();

    // A tick during the import shows it let events through; no nested import succeeded.
    QVERIFY(ticks > 0);
    QCOMPARE(secondImports, 0);
    QVERIFY(!progress.isEmpty());
    int last = 0;
    // Percentages must never fall and must end at 100; section(' ', -1) takes the last word, e.g.
    // 42%, and chopped(1) drops the sign.
    for (const QString &t : std::as_const(progress)) {
        QVERIFY2(t.startsWith(u"Importing site data: "_qs) && t.endsWith(u'%'), qPrintable(t));
        const int percent = t.section(u' ', -1).chopped(1).toInt();
        QVERIFY(percent >= last && percent <= 100);
        last = percent;
    }
    QCOMPARE(progress.constLast(), u"Importing site data: 100%"_qs);
    QCOMPARE(dm.SiteNames().size(), 5000);
    // The archive the first tick wrote was never imported.
    QVERIFY(!dm.SiteNames().contains(u"Second"_qs));
    QVERIFY(QFile::exists(AppDir() + QStringLiteral("sites.zip"))); // untouched
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TstSiteImport::starterFillsOnlyAnEmptyTable()
{
    TDataFixture f;
    // Flags False,True,False give the group 010; True in Gone's tenth column makes it dead, so
    // SiteNames lists only A and B.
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
    SqlExec(sitesFile(f), QStringLiteral("DELETE FROM Sites WHERE NOT Dead"));
    // The next start adds nothing from the starter: the single dead row remains.
    TDM1 dm;
    QVERIFY(dm.SiteNames().isEmpty());
    QCOMPARE(siteRows(f).size(), 1);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TstSiteImport::damagedStarterLeavesTheListEmpty_data()
{
    QTest::addColumn<QByteArray>("starter"); // empty: a folder in its place
    // The bad rating on the second line discards the first line too: the starter goes in whole or
    // not at all.
    QTest::newRow("words for a rating") << QByteArray("A,h\nB,h,,,,,,,five,\n");
    QTest::newRow("zero bytes") << QByteArray(512, '\0');
    QTest::newRow("a folder") << QByteArray();
}

void TstSiteImport::damagedStarterLeavesTheListEmpty()
{
    QFETCH(QByteArray, starter);
    TDataFixture f;
    if (starter.isEmpty())
        QVERIFY(QDir().mkpath(StarterCatalogue()));
    else
        writeStarter(starter);
    // A damaged starter gives no dialog, and the table stays empty.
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
    // QS_APP_DIR names the folder from which the build takes the shipped catalogue.
    QFile shipped(qEnvironmentVariable("QS_APP_DIR") + QStringLiteral("/catalogue/sites.csv"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    writeStarter(shipped.readAll());
    TDM1 dm;
    // One of the 26 rows is dead, so 25 names are listed.
    QCOMPARE(dm.SiteNames().size(), 25);
    const QString sites = sitesFile(f);
    QCOMPARE(SqlValue(sites, u"SELECT count(*) FROM Sites"_qs), u"26"_qs);
    QCOMPARE(SqlValue(sites, u"SELECT count(*) FROM Sites WHERE Pad"_qs), u"23"_qs);
    QCOMPARE(SqlValue(sites, u"SELECT count(*) FROM Sites WHERE QuorvaneFriendly OR AntiFreeSpeech "
                             "OR Rating IS NOT NULL OR HomeUrl NOT LIKE 'https://%'"_qs), u"0"_qs);
    // Exactly one row is dead or has a country code, and it is the dead row, with country US.
    QCOMPARE(SqlColumn(sites, u"SELECT SiteName || '|' || CountryCode FROM Sites WHERE Dead OR CountryCode <> ''"_qs),
             QStringList{u"Tucows Downloads|US"_qs});
    // The notes are compared exactly, one of them with a non-ASCII character, which checks how the
    // starter's text is decoded.
    QCOMPARE(SqlValue(sites, u"SELECT Notes FROM Sites WHERE SiteName = 'SharewareTown'"_qs),
             u"PAD by form or e-mail, polled daily."_qs);
    QCOMPARE(SqlValue(sites, u"SELECT Notes FROM Sites WHERE SiteName = 'Apponic'"_qs),
             u"PAD address; icon at least 128\u00d7128."_qs);
}

QTEST_GUILESS_MAIN(TstSiteImport)
#include "tst_siteimport.moc"
