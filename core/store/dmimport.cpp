// The data module's site catalogue import.
#include "appdir.h"
#include "dialogs.h"
#include "dm.h"
#include "errors.h"
#include "fields.h"
#include "safefile.h"
#include "showerror.h"
#include "sqlite.h"
#include "tables.h"
#include "textfile.h"
#include "translatemsg.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <array>
#include <zip.h>

namespace {

const QString ArchiveName = QStringLiteral("sites.zip");
const QString CatalogueName = QStringLiteral("sites.csv");
// No catalogue comes near these; beyond them the archive or the catalogue
// is broken or hostile.
constexpr qint64 MaxInflated = 256LL * 1024 * 1024; // the whole archive, unpacked
constexpr qint64 MaxCatalogueBytes = 64LL * 1024 * 1024; // "sites.csv", unpacked
constexpr qint64 MaxSites = 200000;                 // lines of one catalogue
constexpr qsizetype MaxLineLength = 64 * 1024;      // bytes of one catalogue line
constexpr qsizetype MaxSiteNameLength = 255;        // characters
constexpr qint64 ReadChunk = 64 * 1024;

// Why an archive could not be extracted.
class EExtractError : public TException
{
public:
    using TException::TException;
};

// A long import works in steps: after each step's worth of bytes or lines it
// shows how far it got and lets the event loop repaint the windows. User
// input waits until the import is over, so nothing can start another import
// or change the tables meanwhile.
class TImportSteps
{
public:
    explicit TImportSteps(const std::function<void(const QString &)> &progress)
        : m_progress(progress)
    {
    }

    // Counts work done; `percent` is how far the whole import has got.
    void done(qint64 bytes, int lines, int percent)
    {
        m_bytes += bytes;
        m_lines += lines;
        if (m_bytes < BytesPerStep && m_lines < LinesPerStep)
            return;
        m_bytes = 0;
        m_lines = 0;
        report(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    void report(int percent) const
    {
        if (m_progress)
            m_progress(TranslateSentence(QStringLiteral("Importing site data: %1%"), [] {
                           return TranslateMsg(QStringLiteral("Importing site data")) + QStringLiteral(": %1%");
                       }).arg(percent));
    }

private:
    static constexpr qint64 BytesPerStep = 1024 * 1024;
    static constexpr int LinesPerStep = 1000;
    const std::function<void(const QString &)> &m_progress;
    qint64 m_bytes = 0;
    int m_lines = 0;
};

int percentOf(qint64 part, qint64 whole)
{
    return whole > 0 ? int(std::min<qint64>(part, whole) * 100 / whole) : 100;
}

bool isCatalogueEntry(const char *rawName)
{
    QString name = QString::fromUtf8(rawName);
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    return name.compare(CatalogueName, Qt::CaseInsensitive) == 0;
}

// A catalogue past the limits, refused whole.
class ECatalogueRefused : public TException
{
public:
    using TException::TException;
};

[[noreturn]] void catalogueTooLarge()
{
    throw ECatalogueRefused(
        TranslateMsg(QStringLiteral("The site catalogue is larger than %1 MiB; nothing was imported."))
            .arg(MaxCatalogueBytes / (1024 * 1024)));
}

// Extracts the archive's catalogue into the folder and returns its path. The
// archive comes over plain HTTP, so nothing in it but the last entry named
// "sites.csv" (in any folder and letter case) is written, and only ever under
// the fixed name "sites.csv"; no entry name reaches the file system. An
// archive whose directory claims more than MaxInflated bytes in all is
// refused before anything is unpacked (however often it lists one entry), and
// a catalogue of more than MaxCatalogueBytes is refused whatever it claims.
QString extractCatalogue(const QString &archive, const QString &folder, TImportSteps &steps)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw EExtractError(text);
    }
    const auto closeZip = qScopeGuard([zip] { zip_discard(zip); });

    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    zip_int64_t catalogue = -1;
    qint64 claimed = 0;
    zip_uint64_t catalogueSize = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue;
        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (size > zip_uint64_t(MaxInflated - claimed))
            throw EExtractError(QStringLiteral("the archive expands to more than %1 bytes").arg(MaxInflated));
        claimed += qint64(size);
        if ((st.valid & ZIP_STAT_NAME) && isCatalogueEntry(st.name)) {
            catalogue = i;
            catalogueSize = size;
        }
    }
    if (catalogue < 0)
        throw EExtractError(TranslateMsg(QStringLiteral("the archive holds no %1")).arg(CatalogueName));
    if (catalogueSize > zip_uint64_t(MaxCatalogueBytes))
        catalogueTooLarge();

    zip_file_t *entry = zip_fopen_index(zip, zip_uint64_t(catalogue), 0);
    if (!entry)
        throw EExtractError(QString::fromUtf8(zip_strerror(zip)));
    const auto closeEntry = qScopeGuard([entry] { zip_fclose(entry); });
    const QString path = folder + u'/' + CatalogueName;
    TSafeFile out(path);
    out.create();
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            throw EExtractError(QString::fromUtf8(zip_file_strerror(entry)));
        if (n == 0)
            break;
        total += n;
        if (total > MaxCatalogueBytes)
            catalogueTooLarge();
        if (out.write(buffer.constData(), n) != n)
            break; // commit() says why
        // Extraction is the first half of the import.
        steps.done(n, 0, percentOf(total, qint64(catalogueSize)) / 2);
    }
    out.commit();
    return path;
}

// Reads a catalogue file line by line without holding more than one line:
// a line ends at CR, LF or CR LF, and a break at the very end does not start
// another line. A line longer than MaxLineLength is refused as soon as it
// gets there.
class TCatalogueReader
{
public:
    explicit TCatalogueReader(QFile &file)
        : m_file(file)
    {
    }

    // The next line's bytes into `line`; false at the end of the file.
    bool next(QByteArray &line)
    {
        line.clear();
        for (;;) {
            if (m_pos == m_chunk.size() && !fill()) {
                if (line.isEmpty())
                    return false;
                ++m_lineNumber; // the last line, without a break
                return true;
            }
            if (m_skipLf) {
                m_skipLf = false;
                if (m_chunk[m_pos] == '\n')
                    ++m_pos;
                continue;
            }
            qsizetype end = m_pos;
            while (end < m_chunk.size() && m_chunk[end] != '\r' && m_chunk[end] != '\n')
                ++end;
            if (line.size() + (end - m_pos) > MaxLineLength)
                throw TException(TranslateMsg(QStringLiteral("Line %1 of the site catalogue is longer than %2 bytes."))
                                     .arg(m_lineNumber + 1)
                                     .arg(MaxLineLength));
            line.append(m_chunk.constData() + m_pos, end - m_pos);
            m_pos = end;
            if (end < m_chunk.size()) {
                m_skipLf = m_chunk[end] == '\r';
                ++m_pos;
                ++m_lineNumber;
                return true;
            }
        }
    }

    // Lines returned so far: the number of the last one.
    qint64 lineNumber() const { return m_lineNumber; }
    qint64 bytesRead() const { return m_file.pos() - (m_chunk.size() - m_pos); }

private:
    bool fill()
    {
        m_chunk = m_file.read(ReadChunk);
        m_pos = 0;
        if (m_file.error() != QFileDevice::NoError)
            throw EFileError(TranslateMsg(QStringLiteral("Cannot read file \"%1\": %2")).arg(m_file.fileName(), m_file.errorString()));
        return !m_chunk.isEmpty();
    }

    QFile &m_file;
    QByteArray m_chunk;
    qsizetype m_pos = 0;
    bool m_skipLf = false; // a CR ended the last line: a LF right after it belongs to it
    qint64 m_lineNumber = 0;
};

constexpr int CatalogueColumns = 10;

bool catalogueFlag(QStringView text)
{
    return text == QLatin1String("True");
}

// Merges a catalogue file into the site table in one transaction: a row
// whose name is listed is updated, the others are added. Any bad line
// throws, and the transaction rolls back.
void mergeCatalogue(TSqlDatabase &db, QFile &catalogue, TImportSteps &steps, bool refuseZeroBytes)
{
    const qint64 catalogueSize = catalogue.size();
    TSqlTransaction tx(db);
    TSqlStatement upsert(db, QStringLiteral(
        "INSERT INTO \"Sites\" (\"SiteName\", \"HomeUrl\", \"SubmitUrl\", \"Notes\", \"QuorvaneFriendly\", "
        "\"Pad\", \"AntiFreeSpeech\", \"CountryCode\", \"Rating\", \"Dead\") "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (\"SiteName\") DO UPDATE SET "
        "\"HomeUrl\" = excluded.\"HomeUrl\", \"SubmitUrl\" = excluded.\"SubmitUrl\", "
        "\"Notes\" = excluded.\"Notes\", \"QuorvaneFriendly\" = excluded.\"QuorvaneFriendly\", "
        "\"Pad\" = excluded.\"Pad\", \"AntiFreeSpeech\" = excluded.\"AntiFreeSpeech\", "
        "\"CountryCode\" = excluded.\"CountryCode\", \"Rating\" = excluded.\"Rating\", "
        "\"Dead\" = excluded.\"Dead\""));
    std::array<QStringView, CatalogueColumns> columns;
    std::array<QString, CatalogueColumns> doubled;
    TCatalogueReader reader(catalogue);
    QByteArray bytes;
    while (reader.next(bytes)) {
        if (reader.lineNumber() > MaxSites)
            throw TException(
                TranslateMsg(QStringLiteral("The site catalogue lists more than %1 sites; nothing was imported."))
                    .arg(MaxSites));
        if (refuseZeroBytes && bytes.contains('\0'))
            throw TException(TranslateMsg(QStringLiteral("Line %1 of the site catalogue holds a zero byte.")).arg(reader.lineNumber()));
        // Each line is UTF-8 when it is valid UTF-8, else Windows-1252.
        const QString line = DecodeText(bytes);
        SplitFields(line, u',', columns, doubled);
        const QStringView name = columns[0];
        if (name.size() > MaxSiteNameLength && name.toUcs4().size() > MaxSiteNameLength)
            throw TException(
                TranslateMsg(QStringLiteral("Line %1 of the site catalogue has a site name longer than %2 characters."))
                    .arg(reader.lineNumber())
                    .arg(MaxSiteNameLength));
        upsert.reset();
        for (int c = 0; c < 4; ++c)
            upsert.bind(c + 1, columns[c]);
        for (int c = 4; c < 7; ++c)
            upsert.bind(c + 1, catalogueFlag(columns[c]));
        upsert.bind(8, columns[7]);
        const QStringView rating = columns[8];
        if (rating.isEmpty()) {
            upsert.bindNull(9);
        } else {
            bool ok = false;
            const int value = rating.toInt(&ok, 10);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(rating));
            upsert.bind(9, value);
        }
        upsert.bind(10, catalogueFlag(columns[9]));
        upsert.run();
        // The merge is the second half of an update.
        steps.done(bytes.size() + 1, 1, 50 + percentOf(reader.bytesRead(), catalogueSize) / 2);
    }
    WriteRowCount(db, SitesTable().schema(), SitesTable());
    tx.commit();
    steps.report(100);
}

} // namespace

QString StarterCatalogue()
{
    return ShareDir() + QStringLiteral("catalogue/sites.csv");
}

bool TDM1::UpdateSites(const std::function<void(const QString &)> &progress)
{
    // The steps let events through; none of them may start another import.
    static bool importing = false;
    if (importing)
        return false;
    importing = true;
    const auto done = qScopeGuard([] { importing = false; });

    const QString archive = AppDir() + ArchiveName;
    if (!QFile::exists(archive))
        return false;
    TImportSteps steps(progress);
    // The catalogue goes into a fresh folder of this import alone, so only
    // what this archive held is ever read, whatever an earlier run left.
    const QTemporaryDir folder;
    QString path;
    {
        const auto removeArchive = qScopeGuard([&archive] { QFile::remove(archive); });
        try {
            if (!folder.isValid())
                throw EExtractError(folder.errorString());
            path = extractCatalogue(archive, folder.path(), steps);
        } catch (const ECatalogueRefused &e) {
            ShowMessage(e.message());
            return false;
        } catch (const TException &e) {
            // libzip's reason, or why the catalogue could not be written.
            Dialogs().message(TranslateMsg(QStringLiteral("Extract Error")),
                              TranslateSentence(QStringLiteral("Could not extract %1: %2"), [] {
                                  return TranslateMsg(QStringLiteral("Could not extract")) + QStringLiteral(" %1: %2");
                              }).arg(archive, e.message()),
                              TDialogs::Icon::None);
            return false;
        }
    }

    QFile catalogue(path);
    if (!catalogue.open(QIODevice::ReadOnly))
        throw EFileError(TranslateMsg(QStringLiteral("Cannot open file \"%1\": %2")).arg(path, catalogue.errorString()));

    Post();
    try {
        mergeCatalogue(*m_db, catalogue, steps, false);
    } catch (const std::exception &e) {
        // Rolled back already: no row of this catalogue stays changed.
        ShowMessage(ExceptionText(e));
        return false;
    }
    loadSiteNames();
    return true;
}

void TDM1::mergeStarterSites()
{
    // A list that a repair emptied, or that took the place of a file set
    // aside, is not filled in that start either: the user is told of the
    // loss, and the list stays as it is.
    if (!isOpen(SitesTable()) || m_setAside.contains(SitesTable().name))
        return;
    // Any row at all, a dead one too, makes the table the user's list: it is
    // never filled from the starter file again.
    if (TSqlStatement(*m_db, QStringLiteral("SELECT 1 FROM \"Sites\" LIMIT 1")).step())
        return;
    const QString path = StarterCatalogue();
    if (!QFile::exists(path))
        return;
    // A damaged file leaves the list empty without a word: the user did not
    // ask for it, and the next catalogue update fills the list anyway.
    try {
        QFile catalogue(path);
        if (!catalogue.open(QIODevice::ReadOnly))
            return;
        const std::function<void(const QString &)> noProgress;
        TImportSteps quiet(noProgress);
        // Zero bytes are what a crash or a broken disk leaves in a file.
        mergeCatalogue(*m_db, catalogue, quiet, true);
    } catch (const std::exception &) {
    }
}
