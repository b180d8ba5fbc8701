/*
 * Tests WriteFileWhole and TSafeFile. A file is replaced whole, keeping its permission bits and
 * any link that names it. A failed write leaves the old file and the folder listing unchanged, and
 * throws an EFileError naming the path and the reason. A TSafeFile that is destroyed after writing
 * leaves only the old file.
 */
#include "errors.h"
#include "filesizelimit.h"
#include "permissions.h"
#include "safefile.h"
#include "scratchdir.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <optional>
#include <sys/stat.h>

namespace {

QStringList entries(const QString &folder)
{
    // Hidden entries are included, so a dot-named temporary file left behind would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The text of the EFileError that body throws; empty when it throws none.
template<typename Body>
QString failureOf(Body body)
{
    // Exceptions of other types propagate and fail the test.
    try {
        body();
    } catch (const EFileError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TstSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFileWhole();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void discardedWriteLeavesNothing();
};

void TstSafeFile::replacesTheFileWhole()
{
    TScratchDir dir;
    const QString path = dir.file(QStringLiteral("data.ini"));
    dir.write(QStringLiteral("data.ini"), "old");
    // An unusual mode, so the check after the rewrite can see whether it was kept.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    WriteFileWhole(path, "new content");
    QCOMPARE(dir.read(QStringLiteral("data.ini")), QByteArray("new content"));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // The 07777 mask keeps only the permission bits and drops the file-type bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));

    // Through a link the file it names is replaced; the link stays.
    QVERIFY(QFile::link(path, dir.file(QStringLiteral("link.ini"))));
    WriteFileWhole(dir.file(QStringLiteral("link.ini")), "through the link");
    QVERIFY(QFileInfo(dir.file(QStringLiteral("link.ini"))).isSymLink());
    QCOMPARE(dir.read(QStringLiteral("data.ini")), QByteArray("through the link"));
    // No temporary file is left over, and the link has not been replaced by a regular file.
    QCOMPARE(entries(dir.path()), (QStringList{u"data.ini"_qs, u"link.ini"_qs}));
}

void TstSafeFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // written in place
    QTest::addColumn<int>("limit");           // bytes a file may hold; 0: none
    QTest::addColumn<QString>("reason");
    // The 64-byte limit is far below the content of about 4000 bytes, so the write must fail. In
    // the read-only-folder row nothing can be made beside the file, so the write happens in place.
    QTest::newRow("disk full") << false << 64 << "the disk is full";
    QTest::newRow("disk full, in place") << true << 64 << "the disk is full";
    // The target is a folder; the reason text is the system's error message.
    QTest::newRow("a folder in the way") << false << 0 << "Is a directory";
}

// Whatever fails, the old file stays byte for byte, nothing else is left in
// the folder and the error names the file and the reason.
void TstSafeFile::failedWriteKeepsTheOldFile()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    TScratchDir dir;
    const QString name = reason == u"Is a directory"_qs ? u"folder"_qs : u"data.ini"_qs;
    const QString path = dir.file(name);
    const QByteArray old = "[Company]\nCompany=Kept\n";
    if (name == u"folder"_qs)
        QVERIFY(QDir(dir.path()).mkdir(name));
    else
        dir.write(name, old);
    const QStringList before = entries(dir.path());
    const QByteArray content = QByteArray("[Company]\nCompany=") + QByteArray(4000, 'x') + '\n';

    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    QString failure;
    {
        // The inner scope ends the hold and the size limit before permissions are restored and the
        // results are read.
        TPermissionsHold hold;
        std::optional<TFileSizeLimit> full;
        if (limit)
            full.emplace(limit);
        // InPlace is passed in every row; only the read-only-folder row actually writes in place.
        failure = failureOf([&] { WriteFileWhole(path, content, TSafeFile::Fallback::InPlace); });
    }
    // Restored before the comparisons, so a failing QCOMPARE does not leave the folder read-only
    // for cleanup.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QCOMPARE(failure, QStringLiteral("Cannot write \"%1\": %2").arg(path, reason));
    QCOMPARE(entries(dir.path()), before);
    if (name != u"folder"_qs)
        QCOMPARE(dir.read(name), old);
}

void TstSafeFile::discardedWriteLeavesNothing()
{
    TScratchDir dir;
    dir.write(QStringLiteral("sites.zip"), "old");
    {
        TSafeFile file(dir.file(QStringLiteral("sites.zip")));
        file.create();
        // 18 is the length of "part of a download": 4+1+2+1+1+1+8.
        QCOMPARE(file.write("part of a download"), 18);
        // Two entries while writing: the old file and the file being written.
        QCOMPARE(entries(dir.path()).size(), 2);
    }
    // Destroying the file without finishing removes what was written, and the old file stays
    // untouched.
    QCOMPARE(entries(dir.path()), QStringList{u"sites.zip"_qs});
    QCOMPARE(dir.read(QStringLiteral("sites.zip")), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TstSafeFile)
#include "tst_safefile.moc"
