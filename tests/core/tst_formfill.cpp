/*
 * Tests how a single form control is matched to a row of the user's record and how per-host
 * choices are kept. Field names are normalised and looked up in a name list. ChooseFormValue
 * weighs a control's texts, its maximum length and its drop-down options, and a per-site mapping
 * from control key to heading takes precedence over all of these. HeadingOfValue works backwards
 * from a typed value to its row. TDM1 stores the site mappings per host in the FormMaps table,
 * keeps them across opens, and sets aside a file it cannot read. control() and record() give every
 * choice test the same control shape and the same fixed row values.
 */
#include "datafixture.h"
#include "dm.h"
#include "formfill.h"
#include "tables.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The first text also becomes the key, so a control whose first text is empty gets an empty key.
// Rows that set no length limit pass -1 for maxLength.
TFormControl control(const QStringList &texts, int maxLength = -1)
{
    TFormControl c;
    c.texts = texts;
    c.key = texts.value(0);
    c.maxLength = maxLength;
    return c;
}

// The record has no Desc450 row and no City row. The "empty 450 falls to 250", "no value for it"
// and unmapped-heading cases rely on these gaps.
QHash<QString, QString> record()
{
    return {
        {u"Company"_s, u"Kelsprint Ltd"_s},
        {u"EMail"_s, u"author@kelsprint.example"_s},
        {u"Program"_s, u"Tidy Files"_s},
        {u"Version"_s, u"2.1"_s},
        {u"File size"_s, u"1048576"_s},
        {u"File size KB"_s, u"1024"_s},
        {u"License"_s, u"Shareware"_s},
        {u"DL Url1"_s, u"http://kelsprint.example/tidy.zip"_s},
        {u"PAD Url"_s, u"http://kelsprint.example/tidy.xml"_s},
        {u"Desc45"_s, u"Tidies folders"_s},
        {u"Desc80"_s, u"Tidies folders by rules"_s},
        {u"Desc250"_s, QString(200, u'b')},
        {u"Desc800"_s, QString(700, u'l')},
    };
}

} // namespace

class TstFormFill : public QObject
{
    Q_OBJECT

private slots:
    void namesIgnoreCaseSpacesAndPunctuation();
    void choosesByWhatThePageSays_data();
    void choosesByWhatThePageSays();
    void siteMappingComesFirst();
    void learnsTheRowOfAValue();
    void mappingsKeptPerHostAcrossStarts();
    void damagedMapFileIsSetAside();
};

// The two normalisations show that letter case, spaces, hyphens, underscores, colons and asterisks
// are all dropped. fromText reads "Heading: alias, alias" lines, skips lines that start with '#',
// and ignores a line without a colon, so "broken line" maps to nothing. exact matches a whole
// normalised name. within finds a known alias inside a longer name: "youremailplease" contains
// "email".
void TstFormFill::namesIgnoreCaseSpacesAndPunctuation()
{
    QCOMPARE(NormalizeFormName(u"E-Mail address:*"_s), u"emailaddress"_s);
    QCOMPARE(NormalizeFormName(u" author_email "_s), u"authoremail"_s);
    const TFormNames names = TFormNames::fromText(u"# comment\nEMail: e-mail, Contact Email\nbroken line\n"_s);
    QCOMPARE(names.exact(u"contactemail"_s), u"EMail"_s);
    QCOMPARE(names.exact(u"broken line"_s), QString());
    QCOMPARE(names.within(u"youremailplease"_s), u"EMail"_s);
}

// Each row lists the control's texts by position. Going by the row names, index 0 is the name, 1
// the id, 3 the placeholder and 5 the label. Options alternate between submitted value and shown
// text. An empty heading and value mean the control is left unfilled.
void TstFormFill::choosesByWhatThePageSays_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("value");
    const QStringList none;
    QTest::newRow("name") << QStringList{u"author_email"_s} << -1 << none << u"EMail"_s << u"author@kelsprint.example"_s;
    QTest::newRow("id only") << QStringList{u""_s, u"software-name"_s} << -1 << none << u"Program"_s << u"Tidy Files"_s;
    QTest::newRow("placeholder only") << QStringList{u""_s, u""_s, u""_s, u"Version"_s} << -1 << none << u"Version"_s
                                      << u"2.1"_s;
    QTest::newRow("label holds a name") << QStringList{u"f7"_s, u""_s, u""_s, u""_s, u""_s, u"Your PAD file URL:"_s}
                                        << -1 << none << u"PAD Url"_s << u"http://kelsprint.example/tidy.xml"_s;
    // The name "download" decides here, even though the label names a different row.
    QTest::newRow("name before label") << QStringList{u"download"_s, u""_s, u""_s, u""_s, u""_s, u"Company"_s} << -1
                                       << none << u"DL Url1"_s << u"http://kelsprint.example/tidy.zip"_s;
    QTest::newRow("size in KB") << QStringList{u"size"_s, u""_s, u""_s, u""_s, u""_s, u"File size (KB)"_s} << -1
                                << none << u"File size KB"_s << u"1024"_s;
    // The record has no row for a size in MB, so nothing is chosen; the bytes row is not used in
    // its place.
    QTest::newRow("size in MB") << QStringList{u"filesize"_s, u""_s, u""_s, u""_s, u""_s, u"Size (MB)"_s} << -1
                                << none << u""_s << u""_s;
    QTest::newRow("description by maxlength") << QStringList{u"description"_s} << 250 << none << u"Desc250"_s
                                              << QString(200, u'b');
    // A limit of 600 would fit Desc450, but the record lacks it, so the choice falls to the next
    // shorter row that has a value, Desc250.
    QTest::newRow("empty 450 falls to 250") << QStringList{u"desc"_s} << 600 << none << u"Desc250"_s
                                            << QString(200, u'b');
    QTest::newRow("description limit in label")
        << QStringList{u"d"_s, u""_s, u""_s, u""_s, u""_s, u"Short description (max. 80 characters)"_s} << -1
        << none << u"Desc80"_s << u"Tidies folders by rules"_s;
    // The upper bound of the range (300) picks the longest description that fits, Desc250.
    QTest::newRow("description limits in label")
        << QStringList{u"d"_s, u""_s, u""_s, u""_s, u""_s, u"Description (10 to 300 characters)"_s} << -1 << none
        << u"Desc250"_s << QString(200, u'b');
    QTest::newRow("description without limit") << QStringList{u"description"_s} << -1 << none << u"Desc800"_s
                                                << QString(700, u'l');
    // A limit of 10 is below even Desc45, so no description fits.
    QTest::newRow("too short for any") << QStringList{u"description"_s} << 10 << none << u""_s << u""_s;
    // The match is made on the shown text regardless of case ("SHAREWARE" against "Shareware").
    // What is filled in is that option's submitted value, "sw".
    QTest::newRow("drop-down option") << QStringList{u"licence_type"_s} << -1
                                      << QStringList{u"fw"_s, u"Freeware"_s, u"sw"_s, u"SHAREWARE"_s} << u"License"_s
                                      << u"sw"_s;
    QTest::newRow("drop-down without it") << QStringList{u"license"_s} << -1
                                          << QStringList{u"fw"_s, u"Freeware"_s} << u""_s << u""_s;
    // On its own, "title" resolves to Program (see siteMappingComesFirst), yet a label that has it
    // among other words is not taken.
    QTest::newRow("holds a name but asks for another thing")
        << QStringList{u"f3"_s, u""_s, u""_s, u""_s, u""_s, u"Job title"_s} << -1 << none << u""_s << u""_s;
    QTest::newRow("unknown") << QStringList{u"captcha"_s, u"q"_s} << -1 << none << u""_s << u""_s;
    QTest::newRow("no value for it") << QStringList{u"city"_s} << -1 << none << u""_s << u""_s;
}

// The control is treated as a drop-down only when options are given. Options are read in pairs, so
// an odd last item would be dropped. No site mappings are passed.
void TstFormFill::choosesByWhatThePageSays()
{
    QFETCH(QStringList, texts);
    QFETCH(int, maxLength);
    QFETCH(QStringList, options);
    QFETCH(QString, heading);
    QFETCH(QString, value);
    TFormControl c = control(texts, maxLength);
    c.select = !options.isEmpty();
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        c.options.append({options[i], options[i + 1]});
    const TFormChoice choice = ChooseFormValue(c, TFormNames::Shipped(), {}, record());
    QCOMPARE(choice.heading, heading);
    QCOMPARE(choice.value, value);
}

// A mapping keyed by the control's key wins over the shipped names. When it points at a heading
// the record has no value for, the choice falls back to the names, where "title" gives Program.
void TstFormFill::siteMappingComesFirst()
{
    const TFormControl c = control({u"title"_s});
    QCOMPARE(ChooseFormValue(c, TFormNames::Shipped(), {{u"title"_s, u"Company"_s}}, record()).value,
             u"Kelsprint Ltd"_s);
    // A mapping to a row without a value leaves the page's names to decide.
    QCOMPARE(ChooseFormValue(c, TFormNames::Shipped(), {{u"title"_s, u"City"_s}}, record()).value, u"Tidy Files"_s);
}

// The value is matched after trimming, and an unknown or null value gives no heading. When two
// headings hold the same value, the result without a hint is EMail, and the third argument picks
// the named heading instead.
void TstFormFill::learnsTheRowOfAValue()
{
    QHash<QString, QString> values = record();
    QCOMPARE(HeadingOfValue(u" 2.1 "_s, values), u"Version"_s);
    QCOMPARE(HeadingOfValue(u"typed by hand"_s, values), QString());
    QCOMPARE(HeadingOfValue(QString(), values), QString());
    values.insert(u"ContactEMail"_s, values.value(u"EMail"_s));
    QCOMPARE(HeadingOfValue(u"author@kelsprint.example"_s, values), u"EMail"_s);
    QCOMPARE(HeadingOfValue(u"author@kelsprint.example"_s, values, u"ContactEMail"_s), u"ContactEMail"_s);
}

// The inner TDM1 is destroyed before the second one opens, so the mappings are read back from
// disk. Host names compare without regard to case. "A.example" and "a.example" are one host, the
// later Program replaces Company, and "B.EXAMPLE" finds what was stored for b.example.
void TstFormFill::mappingsKeptPerHostAcrossStarts()
{
    TDataFixture f;
    {
        TDM1 dm;
        QVERIFY(dm.isOpen(FormMapsTable()));
        QVERIFY(dm.FormMaps(u"a.example"_s).isEmpty());
        dm.SetFormMap(u"A.example"_s, u"title"_s, u"Company"_s);
        dm.SetFormMap(u"a.example"_s, u"title"_s, u"Program"_s);
        dm.SetFormMap(u"b.example"_s, u"title"_s, u"Version"_s);
    }
    TDM1 dm;
    QCOMPARE(dm.FormMaps(u"a.example"_s), (QHash<QString, QString>{{u"title"_s, u"Program"_s}}));
    QCOMPARE(dm.FormMaps(u"B.EXAMPLE"_s), (QHash<QString, QString>{{u"title"_s, u"Version"_s}}));
}

// 8192 bytes of 'x' cannot be read as a table. Opening renames the file with a ".damaged" suffix,
// still opens both tables, and the fresh FormMaps table takes a new mapping.
void TstFormFill::damagedMapFileIsSetAside()
{
    TDataFixture f;
    const QString file = f.dir.file(u"FormMaps.DAT"_s);
    f.dir.write(u"FormMaps.DAT"_s, QByteArray(8192, 'x'));
    TDM1 dm;
    QVERIFY(dm.isOpen(FormMapsTable()) && dm.isOpen(ProgramsTable()));
    QVERIFY(QFile::exists(file + u".damaged"_s));
    dm.SetFormMap(u"a.example"_s, u"title"_s, u"Program"_s);
    QCOMPARE(dm.FormMaps(u"a.example"_s).size(), 1);
}

QTEST_GUILESS_MAIN(TstFormFill)
#include "tst_formfill.moc"
