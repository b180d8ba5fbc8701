/*
 * Tests the file that holds configuration edits not yet saved. WritePendingEdits stores a
 * TPendingEdits at PendingEditsPath, which is kelsprint.unsaved in the scratch folder.
 * ReadPendingEdits gives the edits back, or an empty optional when no file exists. Content that is
 * not a JSON object is refused with an EFileError naming the path. A write that fails leaves the
 * previous file in place.
 */
#include "errors.h"
#include "filesizelimit.h"
#include "pendingedits.h"
#include "scratchdir.h"

#include <QTest>

class TstPendingEdits : public QObject
{
    Q_OBJECT

private slots:
    void keptAsTyped();
    void unreadableFileIsNamed_data();
    void unreadableFileIsNamed();
    void fullDiskKeepsTheOldFile();
};

// What the configuration window held comes back as it was: lines, dates, a
// date not set, and only the kinds of edits that were pending.
void TstPendingEdits::keptAsTyped()
{
    TScratchDir dir;
    const QString path = PendingEditsPath();
    QCOMPARE(path, dir.file(u"kelsprint.unsaved"_qs));
    QVERIFY(!ReadPendingEdits(path));

    TPendingEdits edits;
    edits.company = true;
    edits.program = true;
    edits.fieldsProgram = u"Tool"_qs;
    // Quotes and '=' in a value must come back intact.
    edits.values.Company = u"Kestrel \"Ltd\"="_qs;
    edits.values.Postal = u"LS1"_qs;
    edits.values.ProgramName = u"Tool 2"_qs;
    edits.values.Version = u"2.5.1"_qs;
    // Inner and trailing line breaks are kept, unlike values in kelsprint.ini, which are cut at
    // the first break.
    edits.values.Desc250 = u"first\nsecond\n"_qs;
    edits.values.FileDate = QDate(2001, 7, 4);
    // A date that is not set must read back as ZeroDate.
    edits.values.ExpireDate = ZeroDate;
    WritePendingEdits(path, edits);

    const std::optional<TPendingEdits> read = ReadPendingEdits(path);
    QVERIFY(read);
    QVERIFY(read->company && read->program);
    QCOMPARE(read->fieldsProgram, u"Tool"_qs);
    QCOMPARE(read->values.Company, edits.values.Company);
    QCOMPARE(read->values.Postal, u"LS1"_qs);
    QCOMPARE(read->values.ProgramName, u"Tool 2"_qs);
    QCOMPARE(read->values.Version, u"2.5.1"_qs);
    QCOMPARE(read->values.Desc250, u"first\nsecond\n"_qs);
    QCOMPARE(read->values.FileDate, QDate(2001, 7, 4));
    QCOMPARE(read->values.ExpireDate, ZeroDate);

    edits.program = false;
    // After rewriting with program off, the read shows company still on and program off.
    WritePendingEdits(path, edits);
    QVERIFY(ReadPendingEdits(path)->company);
    QVERIFY(!ReadPendingEdits(path)->program);
}

void TstPendingEdits::unreadableFileIsNamed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("[Company]\nCompany=x\n");
    QTest::newRow("cut short") << QByteArray("{\"company\": {\"Company\": \"x");
    QTest::newRow("a list") << QByteArray("[1, 2]");
    // Each row is something other than a JSON object: INI text, JSON cut off, a JSON array and raw
    // bytes.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
}

void TstPendingEdits::unreadableFileIsNamed()
{
    QFETCH(QByteArray, bytes);
    TScratchDir dir;
    dir.write(u"kelsprint.unsaved"_qs, bytes);
    try {
        ReadPendingEdits(PendingEditsPath());
        QFAIL("read");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().startsWith(PendingEditsPath() + u" cannot be read: "_qs), qPrintable(e.message()));
    }
    // A refused file is left byte for byte as it was.
    QCOMPARE(dir.read(u"kelsprint.unsaved"_qs), bytes);
}

// A full disk: the file is refused with its name, and the kept edits it
// replaced stay whole.
void TstPendingEdits::fullDiskKeepsTheOldFile()
{
    TScratchDir dir;
    const QByteArray old = "{\"company\": {\"Company\": \"Kept\"}}";
    dir.write(u"kelsprint.unsaved"_qs, old);
    TPendingEdits edits;
    edits.program = true;
    edits.values.Desc800 = QString(200000, u'x');
    bool refused = false;
    try {
        // The test expects this write of 200000 characters to fail while full is in scope.
        TFileSizeLimit full(4096);
        WritePendingEdits(PendingEditsPath(), edits);
    } catch (const EFileError &e) {
        // Only this exact message counts as refused.
        refused = e.message() == u"Cannot write \""_qs + PendingEditsPath() + u"\": the disk is full"_qs;
    }
    QVERIFY(refused);
    QCOMPARE(dir.read(u"kelsprint.unsaved"_qs), old);
    // The old file still reads, with its company value.
    QCOMPARE(ReadPendingEdits(PendingEditsPath())->values.Company, u"Kept"_qs);
}

QTEST_GUILESS_MAIN(TstPendingEdits)
#include "tst_pendingedits.moc"
