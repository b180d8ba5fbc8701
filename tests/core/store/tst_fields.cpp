/*
 * Table-driven checks of SplitFields, the field splitter the catalogue import uses: each data row
 * gives a line, a field index and the text expected there, covering quoted commas, doubled quotes,
 * unclosed quotes, trimming of blanks and control characters, and reading past the last field.
 */
#include "fields.h"

#include <QTest>
#include <vector>

class TstFields : public QObject
{
    Q_OBJECT

private slots:
    void splitFields_data();
    void splitFields();
};

// Field `index` of a catalogue line, read as the import reads it.
void TstFields::splitFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    const QString line = QStringLiteral("a,\"b,c\",d");
    QTest::newRow("first") << line << 0 << "a";
    QTest::newRow("quoted comma stays") << line << 1 << "b,c";
    QTest::newRow("after quoted field") << line << 2 << "d";
    QTest::newRow("past the end") << line << 3 << "";
    QTest::newRow("doubled quote inside quotes") << "x,\"say \"\"hi\"\"\",y" << 1 << "say \"hi\"";
    QTest::newRow("field of two quotes") << "x,\"\",y" << 1 << "";
    QTest::newRow("field of one quote") << "x,\"" << 1 << "";
    QTest::newRow("unclosed quote takes the rest") << "\"abc,def" << 0 << "\"abc,def";
    // A blank before the opening quote makes the quotes ordinary characters, so they stay in the
    // field.
    QTest::newRow("blanks outside quotes keep them") << "x, \"b\" ,y" << 1 << "\"b\"";
    QTest::newRow("blanks inside quotes trimmed") << "x,\" b \",y" << 1 << "b";
    QTest::newRow("blanks and controls trimmed") << "x,\t b\x01 ,y" << 1 << "b";
    QTest::newRow("empty field") << "a,,c" << 1 << "";
    QTest::newRow("empty line") << "" << 0 << "";
    // A quote in mid-field still protects the comma after it but is kept in the text.
    QTest::newRow("quote in the middle is kept") << "ab\"c,d\",e" << 0 << "ab\"c,d\"";
}

void TstFields::splitFields()
{
    QFETCH(QString, line);
    QFETCH(int, index);
    QFETCH(QString, expected);
    // SplitFields fills as many slots as the vector holds, so index + 1 slots make the last one
    // the field under test; storage gets one string per slot, since a field such as say "hi" is
    // not a slice of the line.
    std::vector<QStringView> fields(size_t(index) + 1);
    std::vector<QString> storage(fields.size());
    SplitFields(line, u',', fields, storage);
    QCOMPARE(fields.back().toString(), expected);
}

QTEST_GUILESS_MAIN(TstFields)
#include "tst_fields.moc"
