#include "tablerepair.h"

#include "errors.h"
#include "sqlite.h"
#include "tables.h"
#include "translatemsg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QVariantList>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace {

const qsizetype HeaderSize = 100;
const QByteArray Magic("SQLite format 3", 16); // with its closing NUL

// Takes each row found, by rowid, with the values of the layout's fields in
// its order (null for a field the file lacks).
using TRowSink = std::function<void(qint64 rowid, const QVariantList &row)>;

// The pages of a file, read one at a time: a repair holds a few pages in
// memory, whatever the file's size.
class TPageFile
{
public:
    TPageFile(QFile &file, qint64 pageSize)
        : m_file(file)
        , m_pageSize(pageSize)
        , m_pages(quint32(std::min<qint64>(file.size() / pageSize, std::numeric_limits<quint32>::max())))
    {
    }

    qint64 pageSize() const { return m_pageSize; }
    quint32 pages() const { return m_pages; }
    // Page n (from 1); empty when there is none or it cannot be read.
    QByteArray page(quint32 n) const
    {
        if (n < 1 || n > m_pages || !m_file.seek(qint64(n - 1) * m_pageSize))
            return {};
        QByteArray bytes = m_file.read(m_pageSize);
        return bytes.size() == m_pageSize ? bytes : QByteArray();
    }

private:
    QFile &m_file;
    qint64 m_pageSize;
    quint32 m_pages;
};

quint32 bigEndian(const uchar *p, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

void putBigEndian(QByteArray &b, qsizetype at, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        b[at + i] = char(v & 0xff);
}

// Reads a b-tree varint; returns its length in bytes, or 0 when it would run
// past end.
int readVarint(const uchar *p, const uchar *end, quint64 *value)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            *value = (v << 8) | p[i];
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *value = v;
            return i + 1;
        }
    }
    return 0;
}

// Bytes of a table leaf cell's payload kept on its own page, for the usable
// size of a page; the rest is on overflow pages.
qint64 localPayload(quint64 payload, qint64 usable)
{
    const qint64 maxLocal = usable - 35;
    if (payload <= quint64(maxLocal))
        return qint64(payload);
    const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
    const qint64 k = minLocal + qint64((payload - quint64(minLocal)) % quint64(usable - 4));
    return k <= maxLocal ? k : minLocal;
}

// Size of a cell of a table b-tree page of the given page size, or -1 when
// the cell does not fit in [cell, end).
qint64 cellSize(const uchar *cell, const uchar *end, uchar pageType, qint64 pageSize)
{
    quint64 v = 0;
    if (pageType == 0x05) { // interior: child page number, then the key
        const int n = cell + 4 <= end ? readVarint(cell + 4, end, &v) : 0;
        return n ? 4 + n : -1;
    }
    quint64 payload = 0;
    const int n1 = readVarint(cell, end, &payload);
    const int n2 = n1 ? readVarint(cell + n1, end, &v) : 0;
    if (!n2)
        return -1;
    const qint64 local = localPayload(payload, pageSize);
    return n1 + n2 + local + (local < qint64(payload) ? 4 : 0);
}

// The page sizes that the first b-tree page (right after the header) allows:
// every cell pointer and every cell must lie within the page. Sizes at which
// the cells end exactly at the page's end, as the engine packs them, first,
// then the others from the smallest: the likeliest size leads. `head` holds
// the first 64 KiB of a file of fileSize bytes (all of a shorter one).
QList<int> candidatePageSizes(const QByteArray &head, qint64 fileSize)
{
    if (head.size() < HeaderSize + 12)
        return {};
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    const uchar type = b[HeaderSize];
    if (type != 0x0D && type != 0x05)
        return {};
    const int headerSize = type == 0x0D ? 8 : 12;
    const int cells = int(bigEndian(b + HeaderSize + 3, 2));
    const qsizetype pointersEnd = HeaderSize + headerSize + 2 * cells;

    QList<int> exact, fitting;
    for (int pageSize = 512; pageSize <= 65536; pageSize *= 2) {
        if (fileSize < pageSize || fileSize % pageSize != 0 || pointersEnd > pageSize)
            continue;
        bool fits = true;
        qint64 cellsEnd = 0;
        for (int i = 0; i < cells && fits; ++i) {
            const qsizetype at = bigEndian(b + pointersEnd - 2 * (cells - i), 2);
            const qint64 size = at >= pointersEnd && at < pageSize
                                    ? cellSize(b + at, b + pageSize, type, pageSize)
                                    : -1;
            fits = size > 0 && at + size <= pageSize;
            cellsEnd = std::max(cellsEnd, qint64(at) + size);
        }
        if (fits)
            (cellsEnd == pageSize ? exact : fitting) << pageSize;
    }
    return exact + fitting;
}

// A freshly written 100-byte header for a file of fileSize bytes and the
// given page size.
QByteArray rebuiltHeader(qint64 fileSize, int pageSize)
{
    QByteArray b(HeaderSize, '\0');
    b.replace(0, 16, Magic);
    putBigEndian(b, 16, pageSize == 65536 ? 1 : quint32(pageSize), 2);
    b[18] = 1; // file format write and read versions: rollback journal
    b[19] = 1;
    b[21] = 64; // payload fractions, fixed by the format
    b[22] = 32;
    b[23] = 32;
    putBigEndian(b, 24, 1, 4);                              // change counter
    putBigEndian(b, 28, quint32(fileSize / pageSize), 4);   // size in pages
    putBigEndian(b, 40, 1, 4);                              // schema cookie
    putBigEndian(b, 44, 4, 4);                              // schema format
    putBigEndian(b, 56, 1, 4);                              // UTF-8
    putBigEndian(b, 92, 1, 4);                              // version-valid-for = change counter
    putBigEndian(b, 96, SQLITE_VERSION_NUMBER, 4);
    return b;
}

[[noreturn]] void cannotWrite(const QFile &f)
{
    throw EFileError(TranslateMsg(QStringLiteral("Cannot write \"%1\": %2")).arg(f.fileName(), f.errorString()));
}

// Copies the file to `path` a piece at a time.
void copyFile(QFile &from, const QString &path)
{
    QFile to(path);
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate) || !from.seek(0))
        cannotWrite(to);
    constexpr qint64 Chunk = 1 << 20;
    for (;;) {
        const QByteArray bytes = from.read(Chunk);
        if (bytes.isEmpty())
            break;
        if (to.write(bytes) != bytes.size())
            cannotWrite(to);
    }
    if (!to.flush())
        cannotWrite(to);
}

void writeHeader(const QString &path, const QByteArray &header)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.write(header) != header.size() || !f.flush())
        cannotWrite(f);
}

int fieldIndex(const TTableDef &table, const QString &name)
{
    const TFieldDef *f = table.field(name);
    return f ? int(f - table.fields.constData()) : -1;
}

// ---- Reading through the engine

// What could be read from one version of a damaged file by the engine.
struct TRecovered
{
    bool found = false;      // the table and some of its fields are in the schema
    bool clean = false;      // and its rows were read without meeting damage
    QStringList fileColumns; // the table's columns in the file's order
    qint64 rootPage = 0;
    qint64 pageSize = 0;
    qint64 expectedRows = -1; // the rows the table held after its last write; -1: not known
};

// Reads the rows by rowid ranges. When a range breaks off at a damaged page,
// the reading goes on at the first rowid that can be reached again, found by
// probing further and further ahead and then narrowing down. Column 0 of
// the statement is the rowid, column c + 1 the layout field fields[c].
// Returns true when no damage was met.
bool readRows(TSqlDatabase &db, const QString &sql, const QList<int> &fields, qsizetype fieldCount,
              const TRowSink &sink)
{
    TSqlStatement scan(db, sql);
    const auto reachable = [&scan](qint64 from) {
        scan.reset();
        scan.bind(1, from);
        try {
            scan.step();
            return true;
        } catch (const EDatabaseError &e) {
            if (!e.isDamage())
                throw;
            return false;
        }
    };

    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    qint64 from = std::numeric_limits<qint64>::min();
    bool clean = true;
    for (;;) {
        qint64 last = from;
        bool any = false;
        scan.reset();
        scan.bind(1, from);
        try {
            while (scan.step()) {
                // A damaged page can hold rowids lower than those before it;
                // the reading goes on after the highest one, so it never
                // comes back to the same place.
                last = any ? std::max(last, scan.integer(0)) : scan.integer(0);
                any = true;
                QVariantList row(fieldCount);
                for (qsizetype c = 0; c < fields.size(); ++c)
                    row[fields[c]] = scan.value(int(c + 1));
                sink(scan.integer(0), row);
            }
            return clean;
        } catch (const EDatabaseError &e) {
            if (!e.isDamage())
                throw;
        }
        clean = false;
        // Unreadable from just after `bad` on: find the next reachable rowid.
        // Distances are unsigned, since the first range starts at the lowest
        // rowid there is and the rows usually lie far above it; the last
        // probe is the highest rowid, so no part of the range goes unprobed.
        qint64 bad = any ? std::max(last, from) : from;
        const auto ahead = [](qint64 at, quint64 distance) { return qint64(quint64(at) + distance); };
        qint64 good = 0;
        for (quint64 step = 1;;) {
            const quint64 room = quint64(Max) - quint64(bad);
            if (room == 0)
                return false;
            const qint64 probe = ahead(bad, std::min(step, room));
            if (reachable(probe)) {
                good = probe;
                break;
            }
            bad = probe;
            if (step <= std::numeric_limits<quint64>::max() / 2)
                step *= 2;
        }
        while (quint64(good) - quint64(bad) > 1) {
            const qint64 mid = ahead(bad, (quint64(good) - quint64(bad)) / 2);
            (reachable(mid) ? good : bad) = mid;
        }
        from = good;
    }
}

TRecovered recover(const QString &path, const TTableDef &table, const TRowSink &sink)
{
    TRecovered r;
    TSqlDatabase db(path, TSqlDatabase::Mode::ReadOnly);
    // Otherwise the engine refuses a file that is shorter than its header
    // says (a copy or write that broke off) or whose schema names a page
    // past its end, though the pages that are there can still be read.
    // Nothing is written: the connection is read-only.
    db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    TSqlStatement root(db, QStringLiteral("SELECT rootpage FROM main.sqlite_schema "
                                          "WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    root.bind(1, table.name);
    if (!root.step())
        return r;
    r.rootPage = root.integer(0);
    TSqlStatement size(db, QStringLiteral("PRAGMA main.page_size"));
    r.pageSize = size.step() ? size.integer(0) : 0;
    TSqlStatement info(db, QStringLiteral("PRAGMA main.table_info(%1)").arg(SqlName(table.name)));
    QStringList quoted;
    QList<int> fields;
    while (info.step()) {
        const QString name = info.text(1);
        r.fileColumns << name;
        if (const int f = fieldIndex(table, name); f >= 0) {
            quoted << SqlName(name);
            fields << f;
        }
    }
    if (fields.isEmpty())
        return r;
    r.found = true;
    try {
        r.expectedRows = StoredRowCount(db, QStringLiteral("main"));
    } catch (const EDatabaseError &) {
        // The count's page is damaged too: the page scan tells what was lost.
    }
    r.clean = readRows(db,
                       QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid")
                           .arg(quoted.join(u", "), SqlName(table.name)),
                       fields, table.fields.size(), sink);
    return r;
}

// ---- Searching every page

// How a column holds its values: what tells the table's rows from the rows
// of the file's other b-trees and from damage.
enum class TColumnKind { Key, Text, Number, Any };

struct TRowShape
{
    QList<int> field; // per column of the file: the layout's field, -1 for one the program does not know
    QList<TColumnKind> kind;
    qsizetype minColumns = 0; // rows written before the last columns were added lack them
};

// The shape of the table's rows in the file's column order, or in the
// layout's when the file's schema cannot be read.
TRowShape rowShape(const TTableDef &table, const QStringList &fileColumns)
{
    TRowShape shape;
    const QStringList columns = fileColumns.isEmpty() ? table.fieldNames() : fileColumns;
    for (const QString &c : columns) {
        const int f = fieldIndex(table, c);
        shape.field << f;
        if (f < 0)
            shape.kind << TColumnKind::Any;
        else if (table.key.contains(table.fields[f].name))
            shape.kind << TColumnKind::Key;
        else if (table.fields[f].type.startsWith(QLatin1String("INTEGER")))
            shape.kind << TColumnKind::Number;
        else
            shape.kind << TColumnKind::Text;
    }
    // Rows written before the later layouts' fields were added lack them.
    QStringList added{table.addedIn101};
    for (const auto &[version, fields] : table.addedLater)
        added += fields;
    shape.minColumns = columns.size();
    while (shape.minColumns > 0 && added.contains(columns[shape.minColumns - 1], Qt::CaseInsensitive))
        --shape.minColumns;
    return shape;
}

// Bytes of a value of the record serial type; -1 for a type there is not.
qint64 serialSize(quint64 type)
{
    static constexpr qint64 Fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 10)
        return Fixed[type];
    if (type < 12)
        return -1;
    return qint64((type - 12) / 2);
}

bool isText(quint64 type)
{
    return type >= 13 && type % 2 == 1;
}

bool fits(TColumnKind kind, quint64 type)
{
    switch (kind) {
    case TColumnKind::Key:
        return isText(type);
    case TColumnKind::Text:
        return type == 0 || type >= 12;
    case TColumnKind::Number:
        // A number, or a short text that did not read as one (a flag "True").
        return type <= 9 || (isText(type) && serialSize(type) <= 20);
    case TColumnKind::Any:
        break;
    }
    return true;
}

struct TRecordHeader
{
    qint64 size = 0;
    QList<quint64> types;
};

// The record header at the start of a payload of payloadSize bytes, of which
// `available` are at p; nothing when it does not decode or its values would
// not fill the payload exactly.
std::optional<TRecordHeader> recordHeader(const uchar *p, qint64 available, qint64 payloadSize)
{
    quint64 size = 0;
    const int n = readVarint(p, p + available, &size);
    if (!n || size < quint64(n) || size > quint64(std::min(available, payloadSize)))
        return std::nullopt;
    TRecordHeader h;
    h.size = qint64(size);
    qint64 body = payloadSize - h.size;
    for (const uchar *at = p + n, *end = p + size; at < end;) {
        quint64 type = 0;
        const int m = readVarint(at, end, &type);
        const qint64 bytes = m ? serialSize(type) : -1;
        if (bytes < 0 || bytes > body)
            return std::nullopt;
        body -= bytes;
        at += m;
        h.types << type;
    }
    if (body != 0)
        return std::nullopt;
    return h;
}

bool shapeFits(const TRowShape &shape, const QList<quint64> &types)
{
    if (types.size() < shape.minColumns || types.size() > shape.kind.size())
        return false;
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (!fits(shape.kind[i], types[i]))
            return false;
    }
    return true;
}

enum class TRecordFit { Ours, Other, Bad };

// Decodes a whole record into row (layout order) when it has the table's
// shape.
TRecordFit decodeRecord(const QByteArray &payload, const TRowShape &shape, QVariantList *row)
{
    const auto *p = reinterpret_cast<const uchar *>(payload.constData());
    const auto header = recordHeader(p, payload.size(), payload.size());
    if (!header)
        return TRecordFit::Bad;
    if (!shapeFits(shape, header->types))
        return TRecordFit::Other;
    const uchar *at = p + header->size;
    for (qsizetype i = 0; i < header->types.size(); ++i) {
        const quint64 type = header->types[i];
        const qint64 bytes = serialSize(type);
        QVariant value;
        if (type >= 1 && type <= 6) {
            quint64 v = (at[0] & 0x80) ? ~quint64(0) : 0;
            for (qint64 b = 0; b < bytes; ++b)
                v = (v << 8) | at[b];
            value = qint64(v);
        } else if (type == 7) {
            quint64 bits = 0;
            for (int b = 0; b < 8; ++b)
                bits = (bits << 8) | at[b];
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            value = d;
        } else if (type == 8 || type == 9) {
            value = qint64(type - 8);
        } else if (isText(type)) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(QByteArrayView(at, bytes));
            if (utf8.hasError())
                return TRecordFit::Bad;
            value = text;
        } else if (type >= 12) {
            value = QByteArray(reinterpret_cast<const char *>(at), bytes);
        }
        if (shape.field[i] >= 0)
            (*row)[shape.field[i]] = value;
        at += bytes;
    }
    return TRecordFit::Ours;
}

struct TPageScan
{
    qsizetype rows = 0; // rows of the table's shape found
    bool lost = false;  // a page or overflow chain that held rows of the table is gone
};

// Reads every page of a file of one page size and hands each row of the
// table's shape found on a table leaf page to the sink. Page 1 holds the
// schema only.
//
// Whether rows were lost: a leaf of the table with cells that do not decode,
// a row whose overflow chain is broken, a page that an interior page of the
// table names but that is no page of the table any more (unless its
// siblings are interior pages: then it was one too, and the leaves below it
// are found without it), a root none of whose children is left, and a
// damaged root when no page of the table is left at all.
class TPageScanner
{
public:
    TPageScanner(const TPageFile &file, qint64 reserved, const TRowShape &shape, qsizetype fields,
                 const TRowSink &sink)
        : m_file(file)
        , m_usable(file.pageSize() - reserved)
        , m_pages(file.pages())
        , m_shape(shape)
        , m_fields(fields)
        , m_sink(sink)
    {
    }

    TPageScan scan(qint64 rootPage, const QSet<quint32> &free)
    {
        m_kind = QList<Kind>(qsizetype(m_pages) + 1, Kind::Bad);
        for (quint32 n = 2; n <= m_pages; ++n) {
            if (free.contains(n)) {
                m_kind[n] = Kind::Free;
                continue;
            }
            const QByteArray pg = m_file.page(n);
            const uchar type = pg.isEmpty() ? 0 : uchar(pg[0]);
            if (type == 0x0D)
                readLeaf(n, pg);
            else if (type == 0x05)
                readInterior(n, pg);
            else if (type == 0x0A || type == 0x02)
                m_kind[n] = Kind::Index;
        }
        for (quint32 n : std::as_const(m_overflow))
            m_kind[n] = Kind::Overflow;

        bool anyOurs = false;
        for (quint32 n = 2; n <= m_pages; ++n)
            anyOurs = anyOurs || m_kind[n] == Kind::OurLeaf;
        bool anyInterior = false;
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            const QList<quint32> &children = it.value();
            const auto any = [&](auto test) { return std::any_of(children.begin(), children.end(), test); };
            const bool ours = any([this](quint32 c) { return kind(c) == Kind::OurLeaf || kind(c) == Kind::Interior; });
            if (kind(it.key()) != Kind::Interior || (!ours && it.key() != rootPage))
                continue;
            anyInterior = anyInterior || ours;
            const bool leaves = any([this](quint32 c) { return isLeaf(kind(c)); });
            const bool interiors = any([this](quint32 c) { return kind(c) == Kind::Interior; });
            for (quint32 c : children) {
                if (!isTablePage(kind(c)) && (leaves || !interiors))
                    m_scan.lost = true;
            }
        }
        if (rootPage > 0) {
            if (rootPage > m_pages || !isTablePage(kind(quint32(rootPage))))
                m_scan.lost = m_scan.lost || (!anyOurs && !anyInterior);
        } else if (!anyOurs) {
            m_scan.lost = m_scan.lost || m_kind.indexOf(Kind::Bad, 2) >= 0;
        }
        return m_scan;
    }

private:
    enum class Kind { Bad, Free, Overflow, OurLeaf, EmptyLeaf, OtherLeaf, Interior, Index };

    static bool isLeaf(Kind k) { return k == Kind::OurLeaf || k == Kind::EmptyLeaf || k == Kind::OtherLeaf; }
    static bool isTablePage(Kind k) { return k == Kind::OurLeaf || k == Kind::EmptyLeaf || k == Kind::Interior; }
    // A page past the end of the file (cut off) is a bad one.
    Kind kind(quint32 n) const { return n >= 2 && n <= m_pages ? m_kind[n] : Kind::Bad; }
    static quint32 word(const uchar *p) { return bigEndian(p, 4); }

    void readLeaf(quint32 n, const QByteArray &bytes)
    {
        const auto *pg = reinterpret_cast<const uchar *>(bytes.constData());
        const uchar *end = pg + m_usable;
        const qint64 cells = bigEndian(pg + 3, 2);
        const qint64 contentStart = 8 + 2 * cells;
        if (contentStart > m_usable)
            return; // bad
        int ours = 0, other = 0, bad = 0;
        for (qint64 i = 0; i < cells; ++i) {
            const qint64 at = bigEndian(pg + 8 + 2 * i, 2);
            quint64 payload = 0, rowid = 0;
            const int n1 = at >= contentStart && at < m_usable ? readVarint(pg + at, end, &payload) : 0;
            const int n2 = n1 ? readVarint(pg + at + n1, end, &rowid) : 0;
            const qint64 local = n2 ? localPayload(payload, m_usable) : 0;
            const bool spills = local < qint64(payload);
            const uchar *body = pg + at + n1 + n2;
            if (!n2 || payload > quint64(m_pages) * quint64(m_file.pageSize())
                || local > end - body - (spills ? 4 : 0)) {
                ++bad;
                continue;
            }
            QByteArray record(reinterpret_cast<const char *>(body), local);
            if (spills && !readOverflow(word(body + local), qint64(payload) - local, &record)) {
                // The row is lost when its header says it was one of ours.
                const auto header = recordHeader(body, local, qint64(payload));
                if (header && shapeFits(m_shape, header->types)) {
                    ++ours;
                    m_scan.lost = true;
                } else {
                    ++bad;
                }
                continue;
            }
            QVariantList row(m_fields);
            switch (decodeRecord(record, m_shape, &row)) {
            case TRecordFit::Ours:
                ++ours;
                ++m_scan.rows;
                m_sink(qint64(rowid), row);
                break;
            case TRecordFit::Other:
                ++other;
                break;
            case TRecordFit::Bad:
                ++bad;
                break;
            }
        }
        if (ours) {
            m_kind[n] = Kind::OurLeaf;
            m_scan.lost = m_scan.lost || bad || other;
        } else if (!bad) {
            m_kind[n] = other ? Kind::OtherLeaf : Kind::EmptyLeaf;
        }
    }

    bool readOverflow(quint32 next, qint64 left, QByteArray *out)
    {
        const qint64 chunk = m_usable - 4;
        for (quint32 hops = 0; left > 0; ++hops) {
            if (next < 2 || next > m_pages || hops >= m_pages)
                return false;
            const QByteArray pg = m_file.page(next);
            if (pg.isEmpty())
                return false;
            const qint64 take = std::min(left, chunk);
            out->append(pg.constData() + 4, take);
            m_overflow.insert(next);
            left -= take;
            next = word(reinterpret_cast<const uchar *>(pg.constData()));
        }
        return true;
    }

    void readInterior(quint32 n, const QByteArray &bytes)
    {
        const auto *pg = reinterpret_cast<const uchar *>(bytes.constData());
        const qint64 cells = bigEndian(pg + 3, 2);
        const qint64 contentStart = 12 + 2 * cells;
        if (contentStart > m_usable)
            return; // bad
        QList<quint32> children;
        for (qint64 i = 0; i < cells; ++i) {
            const qint64 at = bigEndian(pg + 12 + 2 * i, 2);
            if (at < contentStart || at + 4 > m_usable)
                return;
            children << word(pg + at);
        }
        children << word(pg + 8);
        for (quint32 c : children) {
            if (c < 2 || c > quint32(std::numeric_limits<qint32>::max()))
                return;
        }
        m_kind[n] = Kind::Interior;
        m_children.insert(n, children);
    }

    const TPageFile &m_file;
    qint64 m_usable;
    quint32 m_pages;
    const TRowShape &m_shape;
    qsizetype m_fields;
    const TRowSink &m_sink;
    QList<Kind> m_kind;
    QSet<quint32> m_overflow;
    QMap<quint32, QList<quint32>> m_children;
    TPageScan m_scan;
};

// The page size and reserved bytes of an intact 100-byte header.
bool intactHeader(const QByteArray &file, qint64 *pageSize, qint64 *reserved)
{
    if (file.size() < HeaderSize || !file.startsWith(Magic))
        return false;
    const auto *b = reinterpret_cast<const uchar *>(file.constData());
    const qint64 size = bigEndian(b + 16, 2) == 1 ? 65536 : bigEndian(b + 16, 2);
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0 || b[20] > size - 480)
        return false;
    *pageSize = size;
    *reserved = b[20];
    return true;
}

// The pages of the free list that an intact header starts.
QSet<quint32> freePages(const TPageFile &file, const QByteArray &header, qint64 usable)
{
    QSet<quint32> free;
    const auto *b = reinterpret_cast<const uchar *>(header.constData());
    for (quint32 trunk = bigEndian(b + 32, 4); trunk >= 2 && trunk <= file.pages() && !free.contains(trunk);) {
        free.insert(trunk);
        const QByteArray bytes = file.page(trunk);
        if (bytes.isEmpty())
            break;
        const auto *pg = reinterpret_cast<const uchar *>(bytes.constData());
        const qint64 leaves = std::min<qint64>(bigEndian(pg + 4, 4), usable / 4 - 2);
        for (qint64 i = 0; i < leaves; ++i)
            free.insert(bigEndian(pg + 8 + 4 * i, 4));
        trunk = bigEndian(pg, 4);
    }
    return free;
}

// Searches the pages of the file for the table's rows, at the page size of
// its header, or of the version the engine could read, or else at the page
// size that finds the most rows.
TPageScan scanPages(QFile &file, const QByteArray &header, const TTableDef &table, const TRecovered &known,
                    const TRowSink &sink)
{
    const TRowShape shape = rowShape(table, known.found ? known.fileColumns : QStringList());
    const qint64 root = known.found ? known.rootPage : 0;
    const qsizetype fields = table.fields.size();
    qint64 pageSize = 0, reserved = 0;
    if (intactHeader(header, &pageSize, &reserved)) {
        const TPageFile pages(file, pageSize);
        return TPageScanner(pages, reserved, shape, fields, sink).scan(root, freePages(pages, header, pageSize - reserved));
    }
    if (known.pageSize >= 512)
        return TPageScanner(TPageFile(file, known.pageSize), 0, shape, fields, sink).scan(root, {});
    // Counted first, so that only the rows of the best size are kept.
    const TRowSink count = [](qint64, const QVariantList &) {};
    qint64 best = 0;
    qsizetype bestRows = -1;
    for (qint64 size = 512; size <= 65536 && file.size() >= 2 * size; size *= 2) {
        const qsizetype rows = TPageScanner(TPageFile(file, size), 0, shape, fields, count).scan(root, {}).rows;
        if (rows > bestRows) {
            best = size;
            bestRows = rows;
        }
    }
    if (best == 0) {
        TPageScan none;
        none.lost = file.size() > 0;
        return none;
    }
    return TPageScanner(TPageFile(file, best), 0, shape, fields, sink).scan(root, {});
}

// The new file that the rows go into, each once: a row whose rowid or key
// is there already is left out, as is one without a key; it is still in the
// damaged file kept beside.
class TRepairedFile
{
public:
    TRepairedFile(const QString &path, const TTableDef &table)
        : m_table(table)
        , m_db(path)
    {
        CreateLayout(m_db, QStringLiteral("main"), table);
        QStringList quoted{QStringLiteral("rowid")}, params{QStringLiteral("?1")};
        for (qsizetype i = 0; i < table.fields.size(); ++i) {
            quoted << SqlName(table.fields[i].name);
            params << u'?' + QString::number(i + 2);
        }
        m_tx.emplace(m_db, TSqlTransaction::Start::Immediate);
        m_insert.emplace(m_db, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                   .arg(SqlName(table.name), quoted.join(u", "), params.join(u", ")));
    }

    void add(qint64 rowid, const QVariantList &row)
    {
        m_insert->reset();
        m_insert->bind(1, rowid);
        for (qsizetype i = 0; i < row.size(); ++i)
            m_insert->bindValue(int(i + 2), row[i]);
        m_insert->run();
    }

    qint64 rows()
    {
        TSqlStatement count(m_db, QStringLiteral("SELECT count(*) FROM %1").arg(SqlName(m_table.name)));
        return count.step() ? count.integer(0) : 0;
    }

    // Commits the rows and returns their number.
    qint64 finish()
    {
        m_insert.reset();
        WriteRowCount(m_db, QStringLiteral("main"), m_table);
        m_tx->commit();
        return rows();
    }

private:
    const TTableDef &m_table;
    TSqlDatabase m_db;
    std::optional<TSqlTransaction> m_tx;
    std::optional<TSqlStatement> m_insert;
};

} // namespace

QString MoveAside(const QString &path)
{
    QString kept = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo(kept).exists() || QFileInfo(kept).isSymLink(); ++n)
        kept = path + QStringLiteral(".damaged.") + QString::number(n);
    if (!QDir().rename(path, kept))
        throw EFileError(TranslateMsg(QStringLiteral("Cannot move \"%1\" aside as \"%2\".")).arg(path, kept));
    return kept;
}

TRepairResult RepairTableFile(const QString &path, const TTableDef &table)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(TranslateMsg(QStringLiteral("Cannot read \"%1\": %2")).arg(path, in.errorString()));
    const QByteArray head = in.read(65536);

    // The engine reads a copy: the file as it is, then, while no version
    // has found the table, the copy with a rebuilt header for the file's
    // page size (for each page size its first page allows, the likeliest
    // first, when its header is damaged). The first version that finds the
    // table tells the page size; a header of another size would only
    // misread the same pages, and the page scan below finds the rows that
    // this reading could not reach.
    const QString scratch = path + QStringLiteral(".recovering");
    const auto removeScratch = qScopeGuard([&scratch] { QFile::remove(scratch); });
    copyFile(in, scratch);
    const QString repaired = path + QStringLiteral(".repaired");
    const auto removeRepaired = qScopeGuard([&repaired] { QFile::remove(repaired); });
    QFile::remove(repaired);
    std::optional<TRepairedFile> out(std::in_place, repaired, table);
    const TRowSink keep = [&out](qint64 rowid, const QVariantList &row) { out->add(rowid, row); };

    qint64 headerPageSize = 0, reserved = 0;
    const QList<int> sizes = intactHeader(head, &headerPageSize, &reserved)
                                 ? QList<int>{int(headerPageSize)}
                                 : candidatePageSizes(head, in.size());
    TRecovered known;
    for (qsizetype v = -1; v < sizes.size() && !known.found; ++v) {
        if (v >= 0)
            writeHeader(scratch, rebuiltHeader(in.size(), sizes[v]));
        try {
            known = recover(scratch, table, keep);
        } catch (const EDatabaseError &) {
            // This version cannot be read at all; try the next.
        }
    }

    // The pages tell whether rows were lost (the engine reads a damaged
    // overflow page without a word), and hold the rows that the engine
    // could not reach. When the engine read the whole table without meeting
    // damage and found every row it should, the rows on other pages are
    // left out: they were deleted.
    const TRowSink drop = [](qint64, const QVariantList &) {};
    const bool whole = known.clean && (known.expectedRows < 0 || out->rows() >= known.expectedRows);
    const TPageScan scan = scanPages(in, head, table, known, whole ? drop : keep);

    TRepairResult result;
    result.expectedRows = known.expectedRows;
    result.rows = out->finish();
    out.reset();
    result.unreadable = !known.found && result.rows == 0;
    result.complete = !result.unreadable && !scan.lost
                      && (known.expectedRows < 0 || result.rows >= known.expectedRows);
    in.close();

    result.keptAs = MoveAside(path);
    // A journal left by the damaged file would be played back into the new one.
    const QString journal = path + QStringLiteral("-journal");
    if (QFile::exists(journal))
        QFile::rename(journal, result.keptAs + QStringLiteral("-journal"));
    if (!QFile::rename(repaired, path)) {
        QDir().rename(result.keptAs, path);
        throw EFileError(TranslateMsg(QStringLiteral("Cannot put the repaired table file \"%1\" in place.")).arg(path));
    }
    return result;
}
