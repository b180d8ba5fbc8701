/*
 * Checks the helpers that record a download's file facts. FileSizeKB turns a byte count given as
 * text into whole kilobytes. ReadFileStamp reads a file's size and modification date, and throws
 * EFileError naming the path when it cannot. FolderOfFile cuts a path down to its folder. Files
 * are made in a TScratchDir, and the pipe case uses mkfifo, so the test needs a POSIX system.
 */
#include "errors.h"
#include "filestamp.h"
#include "scratchdir.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

class TstFileStamp : public QObject
{
    Q_OBJECT

private slots:
    void kilobytes_data();
    void kilobytes();
    void sizeAndDate();
    void unreadableNamesTheFile_data();
    void unreadableNamesTheFile();
    void folderOfFile_data();
    void folderOfFile();
};

void TstFileStamp::kilobytes_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("kb");
    // Division by 1024 drops the remainder: 2047 gives 1, and 5000000000 gives 4882812 out of
    // 4882812.5, which needs 64-bit arithmetic.
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("1023") << "1023" << "0";
    QTest::newRow("1024") << "1024" << "1";
    QTest::newRow("2047") << "2047" << "1";
    QTest::newRow("2048") << "2048" << "2";
    QTest::newRow("beyond 32 bits") << "5000000000" << "4882812";
    // Negative sizes are cut toward zero: -1500/1024 is about -1.46, so the result is -1 and not
    // -2.
    QTest::newRow("negative, toward zero as the settings") << "-1500" << "-1";
    // Text that is not a plain whole number, or a number past 64 bits, gives an empty result
    // rather than 0.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("with a unit") << "12 MB" << "";
    QTest::newRow("fraction") << "1536.5" << "";
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << "";
}

void TstFileStamp::kilobytes()
{
    QFETCH(QString, bytes);
    QFETCH(QString, kb);
    QCOMPARE(FileSizeKB(bytes), kb);
}

void TstFileStamp::sizeAndDate()
{
    TScratchDir dir;
    dir.write(QStringLiteral("setup.zip"), QByteArray(1536, 'z'));
    const QDateTime noon(QDate(2001, 7, 4), QTime(12, 0));
    {
        // The enclosing braces close the file before ReadFileStamp looks at it; setFileTime needs
        // the file open, hence read-write.
        QFile f(dir.file(QStringLiteral("setup.zip")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(noon, QFileDevice::FileModificationTime));
    }
    const TFileStamp stamp = ReadFileStamp(dir.file(QStringLiteral("setup.zip")));
    QCOMPARE(stamp.size, 1536);
    QCOMPARE(stamp.date, QDate(2001, 7, 4));
}

void TstFileStamp::unreadableNamesTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << "dist";
    QTest::newRow("missing") << "gone.zip";
    // A symbolic link to a regular file is refused like a folder or a missing file, so only plain
    // files pass.
    QTest::newRow("a link to a file") << "link.zip";
    QTest::newRow("a pipe") << "pipe";
}

void TstFileStamp::unreadableNamesTheFile()
{
    QFETCH(QString, name);
    TScratchDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dist")));
    dir.write(QStringLiteral("setup.zip"), "PK");
    QVERIFY(QFile::link(dir.file(QStringLiteral("setup.zip")), dir.file(QStringLiteral("link.zip"))));
    QVERIFY(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("pipe"))).constData(), 0600) == 0);
    const QString path = dir.file(name);
    try {
        ReadFileStamp(path);
        QFAIL("no error");
    } catch (const EFileError &e) {
        // QVERIFY2 prints the actual message when it lacks the path.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
}

void TstFileStamp::folderOfFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("absolute") << "/data/dist/setup.zip" << "/data/dist/";
    // The folder keeps its trailing separator, backslashes count as separators too, and "." and
    // ".." are left as written. A bare name has no folder and gives an empty string.
    QTest::newRow("root") << "/setup.zip" << "/";
    QTest::newRow("Windows") << "C:\\dist\\setup.zip" << "C:\\dist\\";
    QTest::newRow("nothing resolved") << "/data/../x/./setup.zip" << "/data/../x/./";
    QTest::newRow("no folder") << "setup.zip" << "";
}

void TstFileStamp::folderOfFile()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(FolderOfFile(path), folder);
}

QTEST_APPLESS_MAIN(TstFileStamp)
#include "tst_filestamp.moc"
