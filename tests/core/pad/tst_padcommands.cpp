/*
 * Runs the PAD commands end to end and checks what they print and return. Each test builds a
 * TPadCommand with command(), and run() executes it while capturing the output stream, the error
 * stream and the exit code. Check runs need only a scratch folder. Import, export and the lock
 * test need a TDataFixture, whose folder holds the Programs table that SqlExec, SqlColumn and
 * SqlValue query. The exit codes seen here are 0 on success, 1 when a check finds rule problems or
 * an export is refused, and 2 when a file cannot be read or parsed, a program is unknown, or the
 * folder is locked.
 */
#include "datafixture.h"
#include "folderlock.h"
#include "padcommands.h"
#include "padfile.h"
#include "scratchdir.h"

#include <QFile>
#include <QTest>
#include <QTextStream>

namespace {

QString fixture(const char *name)
{
    return QFINDTESTDATA(QStringLiteral("pad/files/") + QLatin1String(name));
}

// Result of one command run: the exit code plus the full text written to each stream.
struct TRun
{
    int code;
    QString out;
    QString err;
};

// Both streams write into local strings, so a test sees exactly what the command printed and
// nothing from the console.
TRun run(const TPadCommand &command)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = RunPadCommand(command, o, e);
    // QTextStream buffers its writes, so without these flushes out and err could still be
    // incomplete when copied into the result.
    o.flush();
    e.flush();
    return {code, out, err};
}

// program names the stored program an export writes from; force makes an export write even when
// its check finds problems, as exportRefusesUnlessForced shows.
TPadCommand command(TPadCommand::Kind kind, const QStringList &files, const QString &program = {}, bool force = false)
{
    TPadCommand c;
    c.kind = kind;
    c.files = files;
    c.program = program;
    c.force = force;
    return c;
}

// Database file in the fixture folder that holds the Programs table queried below.
const QString kPrograms = u"Programs.DAT"_qs;

} // namespace

class TstPadCommands : public QObject
{
    Q_OBJECT

private slots:
    void checkPrintsFindings_data();
    void checkPrintsFindings();
    void importKeepsWhatPadCannotCarry();
    void exportRefusesUnlessForced();
    void refusedWhileTheFolderIsInUse();
};

// out is compared line by line with empty lines dropped. err is compared only as a prefix, because
// the system reason and the parser's position detail after it can vary. A finding line is
// tab-separated: the file, the element path, the rule, then the offending value when there is one.
void TstPadCommands::checkPrintsFindings_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");
    const QString passing = fixture("passing.xml");
    const QString generator = fixture("generator.xml");
    QTest::newRow("passes") << QStringList{passing} << 0
                            << QStringList{passing + u": passes every PAD rule."_qs} << QString();
    // Any failing file makes the exit code 1, yet the passing file's line still comes first, so
    // files are reported in the order given.
    QTest::newRow("one fails") << QStringList{passing, generator} << 1
                               << QStringList{
                                      passing + u": passes every PAD rule."_qs,
                                      generator + u"\tXML_DIZ_INFO/Program_Info/Program_Category_Class\tCategory: "
                                                  u"class and subclass: a value from the PAD list\t"_qs,
                                      generator + u"\tXML_DIZ_INFO/Web_Info/Application_URLs/Application_Icon_URL\t"
                                                  u"Icon URL: http:// and 2-120 characters, ending in .gif, .jpg, "
                                                  u".png\thttp://www.brightwater.example/tally.ico"_qs}
                               << QString();
    // An unreadable file raises the code to 2 while the readable file is still reported; the error
    // names the file by its name alone, not its path.
    QTest::newRow("one unreadable") << QStringList{passing, u"/nonexistent/pad.xml"_qs} << 2
                                    << QStringList{passing + u": passes every PAD rule."_qs}
                                    << u"pad.xml cannot be read (No such file or directory)"_qs;
    // Tags that do not match, which the import takes but a validator refuses.
    QTest::newRow("not well-formed") << QStringList{fixture("uppercase.xml")} << 2 << QStringList{}
                                     << u"uppercase.xml is not a well-formed XML file (line 6: "_qs;
}

void TstPadCommands::checkPrintsFindings()
{
    QFETCH(QStringList, files);
    QFETCH(int, code);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    TScratchDir dir;
    const TRun r = run(command(TPadCommand::Check, files));
    // The output is compared before the code, so a mismatch shows which findings differ.
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), out);
    QCOMPARE(r.code, code);
    // An empty expected err means the command must write nothing at all to the error stream.
    QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
}

void TstPadCommands::importKeepsWhatPadCannotCarry()
{
    TDataFixture data;
    const TRun first = run(command(TPadCommand::Import, {fixture("generator.xml")}));
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out, fixture("generator.xml") + u": imported as the new program Tally Sheet.\n"_qs);
    // Overwriting the stored row by hand lets the second import show which columns a PAD import
    // replaces and which it keeps.
    SqlExec(kPrograms, u"UPDATE Programs SET Limitations = 'kept', Version = 'old'"_qs);

    // The stored program is matched by name and updated instead of being added again; the sorted
    // listing proves there are exactly two rows.
    const TRun again = run(command(TPadCommand::Import, {fixture("generator.xml"), fixture("freeware.xml")}));
    QCOMPARE(again.code, 0);
    QVERIFY(again.out.contains(u"imported over the stored program Tally Sheet."_qs));
    QVERIFY(again.out.contains(u"imported as the new program Free Clock."_qs));
    QCOMPARE(SqlColumn(kPrograms, u"SELECT ProgramName FROM Programs ORDER BY 1"_qs),
             (QStringList{u"Free Clock"_qs, u"Tally Sheet"_qs}));
    // Limitations survives the re-import while Version is replaced from the file.
    QCOMPARE(SqlValue(kPrograms, u"SELECT Limitations FROM Programs WHERE ProgramName = 'Tally Sheet'"_qs), u"kept"_qs);
    QVERIFY(SqlValue(kPrograms, u"SELECT Version FROM Programs WHERE ProgramName = 'Tally Sheet'"_qs) != u"old"_qs);
    // The file gives no expiry date, and none is made up.
    QCOMPARE(SqlValue(kPrograms, u"SELECT ExpireDate IS NULL FROM Programs WHERE ProgramName = 'Free Clock'"_qs),
             u"1"_qs);

    // A path inside the fixture folder that was never created.
    const TRun bad = run(command(TPadCommand::Import, {data.dir.file(u"none.xml"_qs)}));
    QCOMPARE(bad.code, 2);
    QVERIFY(bad.err.contains(u"none.xml cannot be read"_qs));
}

void TstPadCommands::exportRefusesUnlessForced()
{
    TDataFixture data;
    QCOMPARE(run(command(TPadCommand::Import, {fixture("generator.xml")})).code, 0);
    const QString target = data.dir.file(u"out.xml"_qs);

    // The settings hold no company: the check finds problems and nothing is written.
    const TRun refused = run(command(TPadCommand::Export, {target}, u"tally sheet"_qs));
    // A refused export exits with 1, like a failing check, and prints its findings in check format
    // with the target path as the file.
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.out.contains(target + u"\tXML_DIZ_INFO/Company_Info/Company_Name\tCompany name: "_qs));
    QVERIFY(refused.err.contains(u"nothing was written"_qs));
    QVERIFY(!QFile::exists(target));

    // The program is looked up without regard to case, and the forced write still prints its
    // findings before the final line.
    const TRun forced = run(command(TPadCommand::Export, {target}, u"tally sheet"_qs, true));
    QCOMPARE(forced.code, 0);
    QVERIFY(forced.out.endsWith(target + u": written for Tally Sheet.\n"_qs));
    // Reading the written file back shows the export produced a PAD file that ReadPadFile accepts.
    QCOMPARE(*ReadPadFile(target, TPadTarget::Program).ProgramName, u"Tally Sheet"_qs);

    // A list item stored as the German window showed it is written as the
    // PAD value of its English item.
    for (const char *language : {"English.lng", "Deutsch.lng"})
        QVERIFY(QFile::copy(QFINDTESTDATA(u"../../lang/translations/"_qs + QLatin1String(language)),
                            data.dir.file(QLatin1String(language))));
    SqlExec(kPrograms, QString::fromUtf8("UPDATE Programs SET License = 'Funktionsbeschränkte Demoversion'"));
    // Removing the earlier output makes sure the file read back below is the one this export
    // wrote.
    QVERIFY(QFile::remove(target));
    QCOMPARE(run(command(TPadCommand::Export, {target}, u"Tally Sheet"_qs, true)).code, 0);
    QCOMPARE(*ReadPadFile(target, TPadTarget::Program).License, u"Demo"_qs);

    // An unknown program exits with 2 and creates no file.
    const TRun unknown = run(command(TPadCommand::Export, {data.dir.file(u"x.xml"_qs)}, u"Nothing"_qs, true));
    QCOMPARE(unknown.code, 2);
    QVERIFY(!QFile::exists(data.dir.file(u"x.xml"_qs)));
}

void TstPadCommands::refusedWhileTheFolderIsInUse()
{
    TDataFixture data;
    TFolderLocks running;
    // Holding the lock on the data folder stands for a running instance of the program.
    QVERIFY(running.tryLock({data.dir.path()}));
    const TRun r = run(command(TPadCommand::Import, {fixture("generator.xml")}));
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(u"is in use by Quorvane Submit"_qs));
    // The database file is never created, so the lock refusal comes before the command touches the
    // data folder.
    QVERIFY(!QFile::exists(data.dir.file(kPrograms)));
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TstPadCommands)
#include "tst_padcommands.moc"
