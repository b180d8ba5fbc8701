/*
 * Checks how a submission form is filled from one program's data rows. ChooseFormValue takes four
 * inputs: a control as the page script reports it, the shipped table of name aliases, a per-site
 * map from control name to row heading, and the record of heading to value. It returns the value
 * plus an outcome that says why a control was left empty. HeadingOfValue works the other way,
 * finding the row behind a value the user left in a control. TDM1 keeps those mappings per host in
 * a table that survives restarts and damaged files. FormFillStatus turns the counts of one fill
 * into the status text.
 */
#include "datafixture.h"
#include "dm.h"
#include "formfill.h"
#include "localeformat.h"
#include "tables.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A control as the page describes it, in the page script's words.
TFormControl control(const QByteArray &json)
{
    // The JSON keys are those the page script sends: name, id, label, placeholder, autocomplete,
    // type, maxLength, options as value and text pairs, form, fields and buttons.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    Q_ASSERT(doc.isObject());
    return TFormControl::fromMap(doc.object().toVariantMap());
}

// Used both for the record's file date and to check the dates rewritten into the formats a page
// asks for.
const QDate ReleaseDate(2024, 3, 15);

// Maps heading to value. Some rows are absent on purpose (Desc45, Desc450, City, Sales EMail,
// Trial period), so the tests can check empty outcomes and the fall to shorter descriptions.
QHash<QString, QString> record()
{
    // Sys req mixes CRLF and LF, so both line endings are tested. Price carries a currency sign.
    // Desc250 and Desc800 are 200 and 700 characters long, so length limits can fall between them.
    return {
        {u"Company"_s, u"Kelsprint Ltd"_s},
        {u"EMail"_s, u"author@kelsprint.example"_s},
        {u"Author EMail"_s, u"ann@kelsprint.example"_s},
        {u"Support EMail"_s, u"help@kelsprint.example"_s},
        {u"Languages"_s, u"English,German"_s},
        {u"Contact"_s, u"Ann van Kelso"_s},
        {u"Addr1"_s, u"1 High Street"_s},
        {u"Program"_s, u"Tidy Files"_s},
        {u"Version"_s, u"2.4.2"_s},
        {u"Keywords"_s, u"tidy, files"_s},
        {u"File size"_s, u"1572864"_s},
        // Left from the program shown before: the size in bytes decides.
        {u"File size KB"_s, u"999"_s},
        {u"File date"_s, FormatShortDate(ReleaseDate)},
        {u"Price"_s, u"$19.95"_s},
        {u"License"_s, u"Shareware"_s},
        {u"DL Url1"_s, u"http://kelsprint.example/tidy.zip"_s},
        {u"PAD Url"_s, u"http://kelsprint.example/tidy.xml"_s},
        {u"Sys req"_s, u"Windows 7 or later\r\n4 GB RAM\n50 MB free disk space"_s},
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
    void siteMappingComesFirst_data();
    void siteMappingComesFirst();
    void learnsTheRowOfAValue();
    void statusCountsWhatWasSkipped_data();
    void statusCountsWhatWasSkipped();
    void mappingsKeptPerHostAcrossStarts();
    void damagedMapFileIsSetAside();
};

void TstFormFill::namesIgnoreCaseSpacesAndPunctuation()
{
    // Normalizing lowercases the name and keeps only letters and digits, so dashes, underscores,
    // spaces, colons and stars vanish.
    QCOMPARE(NormalizeFormName(u"E-Mail address:*"_s), u"emailaddress"_s);
    QCOMPARE(NormalizeFormName(u" author_email "_s), u"authoremail"_s);
    // Each alias line is a heading, a colon and comma-separated aliases. Lines starting with # and
    // lines without a colon add nothing.
    const TFormNames names = TFormNames::fromText(u"# comment\nEMail: e-mail, Contact Email\nbroken line\n"_s);
    // exact takes an already normalized name; "Contact Email" was normalized to "contactemail"
    // when the text was read.
    QCOMPARE(names.exact(u"contactemail"_s), u"EMail"_s);
    QCOMPARE(names.exact(u"broken line"_s), QString());
    // within finds a known alias inside a longer name, here "email" inside "youremailplease".
    QCOMPARE(names.within(u"youremailplease"_s), u"EMail"_s);
}

// Each row: the control, then the value it gets, where "" with an outcome
// other than "fill" is the expectation that it stays empty and why.
void TstFormFill::choosesByWhatThePageSays_data()
{
    QTest::addColumn<QByteArray>("described");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("outcome");
    const int fill = int(TFormOutcome::Fill);
    const int empty = int(TFormOutcome::Empty);
    const int tooLong = int(TFormOutcome::TooLong);
    const int trap = int(TFormOutcome::Trap);
    const int notOurs = int(TFormOutcome::NotOurs);
    const QString desc250(200, u'b');
    const QString desc800(700, u'l');

    QTest::newRow("name") << R"j({"name": "author_email"})j"_ba << u"ann@kelsprint.example"_s << fill;
    // The more specific alias wins: "author_email" takes Author EMail, while "general_email" falls
    // to the plain EMail row.
    QTest::newRow("general e-mail") << R"j({"name": "general_email"})j"_ba << u"author@kelsprint.example"_s << fill;
    QTest::newRow("support e-mail label") << R"j({"name": "f9", "label": "Technical support e-mail:"})j"_ba
                                          << u"help@kelsprint.example"_s << fill;
    QTest::newRow("sales e-mail not in the record") << R"j({"name": "sales_email"})j"_ba << u""_s << empty;
    QTest::newRow("languages") << R"j({"name": "program_languages"})j"_ba << u"English,German"_s << fill;
    QTest::newRow("id only") << R"j({"id": "software-name"})j"_ba << u"Tidy Files"_s << fill;
    QTest::newRow("placeholder only") << R"j({"placeholder": "Version"})j"_ba << u"2.4.2"_s << fill;
    QTest::newRow("label holds a name") << R"j({"name": "f7", "label": "Your PAD file URL:"})j"_ba
                                        << u"http://kelsprint.example/tidy.xml"_s << fill;
    // The control's name is tried before its label, so a name that points at a row beats a label
    // naming another row.
    QTest::newRow("name before label") << R"j({"name": "download", "label": "Company"})j"_ba
                                       << u"http://kelsprint.example/tidy.zip"_s << fill;
    QTest::newRow("unknown") << R"j({"name": "q7"})j"_ba << u""_s << empty;
    QTest::newRow("holds a name but asks for another thing") << R"j({"name": "f3", "label": "Job title"})j"_ba << u""_s
                                                             << empty;
    QTest::newRow("captcha") << R"j({"name": "captcha"})j"_ba << u""_s << empty;

    // The row named decides, also when it is empty.
    QTest::newRow("no value for it") << R"j({"name": "city"})j"_ba << u""_s << empty;
    // Once a name or label points at a row, a missing value gives Empty; no other source or row is
    // tried in its place.
    QTest::newRow("empty trial period") << R"j({"name": "program_trial", "label": "Trial period"})j"_ba << u""_s
                                        << empty;
    QTest::newRow("empty description 45") << R"j({"name": "short_desc_program", "label": "Description 45"})j"_ba
                                          << u""_s << empty;
    QTest::newRow("empty second address line") << R"j({"name": "f9", "label": "Suite"})j"_ba << u""_s << empty;

    // Sizes from the program's own size in bytes.
    QTest::newRow("size in bytes") << R"j({"name": "file_size"})j"_ba << u"1572864"_s << fill;
    // Size boxes are filled from File size, not from the stale File size KB: 1572864 bytes is 1536
    // KB and 1.5 MB. In GB it would be about 0.0015, and that box stays empty.
    QTest::newRow("size in KB") << R"j({"name": "size", "label": "Size (KB)"})j"_ba << u"1536"_s << fill;
    QTest::newRow("size named in KB") << R"j({"name": "filesize_kb"})j"_ba << u"1536"_s << fill;
    QTest::newRow("size in MB") << R"j({"name": "filesize", "label": "Size (MB)"})j"_ba << u"1.5"_s << fill;
    QTest::newRow("size in GB") << R"j({"name": "filesize", "label": "Size (GB)"})j"_ba << u""_s << empty;

    // Descriptions: the longest that fits.
    QTest::newRow("description by maxlength") << R"j({"name": "description", "maxLength": 250})j"_ba << desc250
                                              << fill;
    // The longest description that fits is taken. A limit of 250 takes the 200-character Desc250.
    // A limit of 600 would take Desc450, but it is absent, so Desc250 again. No limit takes the
    // 700-character Desc800.
    QTest::newRow("empty 450 falls to 250") << R"j({"name": "desc", "maxLength": 600})j"_ba << desc250 << fill;
    QTest::newRow("description without limit") << R"j({"name": "description"})j"_ba << desc800 << fill;
    // With a limit of 10, even Desc80 at 23 characters is too long, and Desc45 is absent, so the
    // outcome is TooLong.
    QTest::newRow("too short for any") << R"j({"name": "description", "maxLength": 10})j"_ba << u""_s << tooLong;
    // Limits also come from label or placeholder text, in several phrasings and languages. A range
    // takes its upper bound, so "10 to 300" acts as a limit of 300.
    QTest::newRow("max. N characters") << R"j({"name": "d", "label": "Short description (max. 80 characters)"})j"_ba
                                       << u"Tidies folders by rules"_s << fill;
    QTest::newRow("up to N characters") << R"j({"name": "description", "label": "Description, up to 250 characters"})j"_ba
                                        << desc250 << fill;
    QTest::newRow("N characters or less")
        << R"j({"name": "description", "placeholder": "250 characters or less"})j"_ba << desc250 << fill;
    QTest::newRow("N to M characters") << R"j({"name": "d", "label": "Description (10 to 300 characters)"})j"_ba
                                       << desc250 << fill;
    QTest::newRow("German range") << R"j({"name": "description", "label": "Beschreibung (10 bis 300 Zeichen)"})j"_ba
                                  << desc250 << fill;
    QTest::newRow("French maximum") << R"j({"name": "description", "label": "Description (250 caractères max.)"})j"_ba
                                    << desc250 << fill;
    // A minimum excludes shorter texts instead: 700 characters meet "at least 500", but nothing
    // meets 750, and the outcome is Empty, not TooLong.
    QTest::newRow("at least is a minimum")
        << R"j({"name": "description", "label": "Description (at least 500 characters)"})j"_ba << desc800 << fill;
    QTest::newRow("minimum none reaches")
        << R"j({"name": "description", "label": "Beschreibung (mindestens 750 Zeichen)"})j"_ba << u""_s << empty;

    // Every value keeps to the limit.
    QTest::newRow("maxlength") << R"j({"name": "version", "maxLength": 3})j"_ba << u""_s << tooLong;
    // Limits hold for every row: "2.4.2" has five characters against a maxLength of 3, and the
    // 13-character company name exceeds "max 10 chars".
    QTest::newRow("limit in label") << R"j({"name": "company", "label": "Company (max 10 chars)"})j"_ba << u""_s
                                    << tooLong;
    // A number with another unit, here MB, is not a character limit.
    QTest::newRow("a limit in another unit") << R"j({"name": "company", "label": "Company logo (max 10 MB)"})j"_ba
                                             << u"Kelsprint Ltd"_s << fill;

    // Lines in a one-line box.
    QTest::newRow("lines joined") << R"j({"name": "requirements"})j"_ba
                                  << u"Windows 7 or later, 4 GB RAM, 50 MB free disk space"_s << fill;
    // In a one-line box the lines, whether ended by CRLF or LF, are joined with a comma and a
    // space into 51 characters. A text area keeps the lines, ended by LF only.
    QTest::newRow("lines kept in a text area") << R"j({"name": "requirements", "type": "textarea"})j"_ba
                                               << u"Windows 7 or later\n4 GB RAM\n50 MB free disk space"_s << fill;
    // The joined text is checked against the limit, and 51 characters exceed 30.
    QTest::newRow("joined lines too long") << R"j({"name": "requirements", "maxLength": 30})j"_ba << u""_s << tooLong;

    // Dates as the page shows them.
    QTest::newRow("YYYY-MM-DD") << R"j({"name": "f1", "label": "Release date (YYYY-MM-DD)"})j"_ba << u"2024-03-15"_s
                                << fill;
    // The record holds the date in the locale's short format, and a pattern in the label or
    // placeholder decides how it is written back; German TT and JJJJ are read as day and year.
    QTest::newRow("MM/DD/YYYY") << R"j({"name": "release_date", "placeholder": "MM/DD/YYYY"})j"_ba << u"03/15/2024"_s
                                << fill;
    QTest::newRow("DD.MM.YYYY") << R"j({"name": "release_date", "placeholder": "DD.MM.YYYY"})j"_ba << u"15.03.2024"_s
                                << fill;
    QTest::newRow("DD/MM/YYYY") << R"j({"name": "release_date", "label": "Release date, DD/MM/YYYY"})j"_ba
                                << u"15/03/2024"_s << fill;
    QTest::newRow("TT.MM.JJJJ") << R"j({"name": "release_date", "placeholder": "TT.MM.JJJJ"})j"_ba << u"15.03.2024"_s
                                << fill;
    // A date input takes the ISO form whatever its placeholder says. A date input for a row that
    // is not a date stays empty.
    QTest::newRow("date box") << R"j({"name": "release_date", "type": "date", "placeholder": "MM/DD/YYYY"})j"_ba
                              << u"2024-03-15"_s << fill;
    QTest::newRow("date box for another value") << R"j({"name": "version", "type": "date"})j"_ba << u""_s << empty;
    // A number input refuses "$19.95" because of the sign, leaving the box empty rather than
    // dropping characters.
    QTest::newRow("number box for a price with a sign") << R"j({"name": "price", "type": "number"})j"_ba << u""_s
                                                        << empty;

    // The contact's name in two boxes.
    QTest::newRow("first name") << R"j({"name": "f1", "label": "First name"})j"_ba << u"Ann"_s << fill;
    // The contact name is split for separate name boxes, found by label or autocomplete token. The
    // first word goes to the first name and the rest, particle included, to the last name.
    QTest::newRow("last name") << R"j({"name": "f2", "autocomplete": "family-name"})j"_ba << u"van Kelso"_s << fill;

    // For a drop-down, the option's text is matched without case, and the option's value is what
    // gets filled. Options with an empty value or blank text are never chosen.
    QTest::newRow("drop-down option") << R"j({"name": "licence_type", "type": "select",
        "options": [["fw", "Freeware"], ["sw", "SHAREWARE"]]})j"_ba
                                      << u"sw"_s << fill;
    QTest::newRow("drop-down without it") << R"j({"name": "license", "type": "select",
        "options": [["fw", "Freeware"]]})j"_ba << u""_s
                                          << empty;
    QTest::newRow("drop-down option without a value") << R"j({"name": "license", "type": "select",
        "options": [["", "Shareware"], ["Shareware", " "]]})j"_ba
                                                      << u""_s << empty;

    // Traps, and boxes of the site rather than of the submission.
    QTest::newRow("says leave empty") << R"j({"name": "website", "label": "Leave this field empty"})j"_ba << u""_s
                                      << trap;
    // Trap boxes get the Trap outcome and stay empty. This holds whether the label asks for that
    // in English, German or French or the name marks a honeypot, even when the placeholder names a
    // row.
    QTest::newRow("honeypot name") << R"j({"name": "hp", "placeholder": "Email"})j"_ba << u""_s << trap;
    QTest::newRow("German trap") << R"j({"name": "email", "label": "Bitte leer lassen"})j"_ba << u""_s << trap;
    QTest::newRow("French trap") << R"j({"name": "email", "label": "Laissez ce champ vide"})j"_ba << u""_s << trap;
    // Controls that belong to the site rather than to the submission give NotOurs: a search box, a
    // lone box with a Find button, a newsletter signup.
    QTest::newRow("search form") << R"j({"name": "kw", "placeholder": "Search software…",
        "form": ["/search.php", "", "", ""], "fields": 1, "buttons": [""]})j"_ba
                                 << u""_s << notOurs;
    QTest::newRow("search placeholder") << R"j({"name": "k", "placeholder": "Find software, e.g. zip",
        "form": ["/", "", "", ""], "fields": 3})j"_ba
                                        << u""_s << notOurs;
    QTest::newRow("one box and a Find button") << R"j({"name": "program", "form": ["/", "", "", ""],
        "fields": 1, "buttons": ["Find"]})j"_ba << u""_s
                                               << notOurs;
    // A lone box counts as ours when its button says Submit. Search-like words alone do not make a
    // search box, so "Software name" and "Search keywords" are still filled.
    QTest::newRow("one box and a Submit button") << R"j({"name": "pad_url", "form": ["/add", "", "", ""],
        "fields": 1, "buttons": ["Submit"]})j"_ba
                                                 << u"http://kelsprint.example/tidy.xml"_s << fill;
    QTest::newRow("placeholder starting with a short search word")
        << R"j({"name": "f2", "placeholder": "Software name", "form": ["/add", "", "", ""], "fields": 3})j"_ba
        << u"Tidy Files"_s << fill;
    QTest::newRow("search keywords are keywords") << R"j({"name": "k", "placeholder": "Search keywords"})j"_ba
                                                  << u"tidy, files"_s << fill;
    QTest::newRow("newsletter box") << R"j({"name": "email", "form": ["/", "", "", "box"], "fields": 1,
        "buttons": ["Subscribe to our newsletter"]})j"_ba
                                    << u""_s << notOurs;
}

void TstFormFill::choosesByWhatThePageSays()
{
    QFETCH(QByteArray, described);
    QFETCH(QString, value);
    QFETCH(int, outcome);
    // An empty site map leaves only the shipped aliases to decide.
    const TFormChoice choice = ChooseFormValue(control(described), TFormNames::Shipped(), {}, record());
    QCOMPARE(choice.value, value);
    QCOMPARE(int(choice.outcome), outcome);
}

void TstFormFill::siteMappingComesFirst_data()
{
    QTest::addColumn<QByteArray>("described");
    QTest::addColumn<QString>("mapped");
    QTest::addColumn<QString>("value");
    // The site map goes from control name to row heading and is consulted before the aliases.
    QTest::newRow("mapped row") << R"j({"name": "title"})j"_ba << u"Company"_s << u"Kelsprint Ltd"_s;
    // A mapped row without a value gives an empty box rather than a fallback. "-" is a learned
    // mapping that means stay empty.
    QTest::newRow("mapped row without a value") << R"j({"name": "title"})j"_ba << u"City"_s << u""_s;
    QTest::newRow("learned to stay empty") << R"j({"name": "title"})j"_ba << u"-"_s << u""_s;
    // A mapped value is still held to the control's limits and converted when a KB label asks. It
    // is never put into a trap, nor into a drop-down that lacks a matching option.
    QTest::newRow("mapped value too long") << R"j({"name": "title", "maxLength": 5})j"_ba << u"Company"_s << u""_s;
    QTest::newRow("mapped size in KB") << R"j({"name": "size", "label": "Size (KB)"})j"_ba << u"File size"_s
                                       << u"1536"_s;
    QTest::newRow("a mapped trap stays empty") << R"j({"name": "title", "label": "Leave empty"})j"_ba << u"Company"_s
                                               << u""_s;
    QTest::newRow("no blank option") << R"j({"name": "title", "type": "select", "options": [["", "Choose"]]})j"_ba
                                     << u"City"_s << u""_s;
}

void TstFormFill::siteMappingComesFirst()
{
    QFETCH(QByteArray, described);
    QFETCH(QString, mapped);
    QFETCH(QString, value);
    // Both "title" and "size" map to the same heading, so each row's control finds its mapping
    // under its own name.
    QCOMPARE(ChooseFormValue(control(described), TFormNames::Shipped(), {{u"title"_s, mapped}, {u"size"_s, mapped}},
                             record())
                 .value,
             value);
}

void TstFormFill::learnsTheRowOfAValue()
{
    QHash<QString, QString> values = record();
    // The value is trimmed before matching, so surrounding spaces still find Version. Text that
    // matches no row, or no text at all, gives an empty heading.
    QCOMPARE(HeadingOfValue(u" 2.4.2 "_s, values), u"Version"_s);
    QCOMPARE(HeadingOfValue(u"typed by hand"_s, values), QString());
    QCOMPARE(HeadingOfValue(QString(), values), QString());
    // Clearing what the fill put in teaches the control to stay empty.
    QCOMPARE(HeadingOfValue(u" "_s, values, u"Program"_s), u"-"_s);
    // Giving ContactEMail the same value as EMail makes the match ambiguous. The third argument,
    // the heading used before, settles it; without that argument EMail is expected. A blank value
    // after a fill gives "-".
    values.insert(u"ContactEMail"_s, values.value(u"EMail"_s));
    QCOMPARE(HeadingOfValue(u"author@kelsprint.example"_s, values), u"EMail"_s);
    QCOMPARE(HeadingOfValue(u"author@kelsprint.example"_s, values, u"ContactEMail"_s), u"ContactEMail"_s);
}

void TstFormFill::statusCountsWhatWasSkipped_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("status");
    // The too-long count is part of the empty count and appears in brackets only when nonzero. The
    // trap clause also appears only when nonzero, while the empty count is always shown.
    QTest::newRow("all") << QList<int>{14, 3, 1, 2} << u"Filled 14 fields; 3 left empty (1 too long); 2 skipped as traps"_s;
    QTest::newRow("no traps") << QList<int>{14, 3, 1, 0} << u"Filled 14 fields; 3 left empty (1 too long)"_s;
    QTest::newRow("none too long") << QList<int>{14, 3, 0, 2} << u"Filled 14 fields; 3 left empty; 2 skipped as traps"_s;
    QTest::newRow("plain") << QList<int>{14, 0, 0, 0} << u"Filled 14 fields; 0 left empty"_s;
}

void TstFormFill::statusCountsWhatWasSkipped()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, status);
    QCOMPARE(FormFillStatus(counts[0], counts[1], counts[2], counts[3]), status);
}

void TstFormFill::mappingsKeptPerHostAcrossStarts()
{
    // TDataFixture provides the scratch data folder that TDM1 opens its tables in.
    TDataFixture f;
    {
        // The inner scope destroys the first TDM1, so the second one reads what was stored, as
        // after a restart.
        TDM1 dm;
        QVERIFY(dm.isOpen(FormMapsTable()));
        QVERIFY(dm.FormMaps(u"a.example"_s).isEmpty());
        // Hosts are matched without case, so the next call replaces this mapping for the same host
        // and Program is kept. The third host stays separate and is later found in upper case.
        dm.SetFormMap(u"A.example"_s, u"title"_s, u"Company"_s);
        dm.SetFormMap(u"a.example"_s, u"title"_s, u"Program"_s);
        dm.SetFormMap(u"b.example"_s, u"title"_s, u"Version"_s);
    }
    TDM1 dm;
    QCOMPARE(dm.FormMaps(u"a.example"_s), (QHash<QString, QString>{{u"title"_s, u"Program"_s}}));
    QCOMPARE(dm.FormMaps(u"B.EXAMPLE"_s), (QHash<QString, QString>{{u"title"_s, u"Version"_s}}));
}

void TstFormFill::damagedMapFileIsSetAside()
{
    TDataFixture f;
    const QString file = f.dir.file(u"FormMaps.DAT"_s);
    // A file of 8192 'x' bytes cannot be read as a table.
    f.dir.write(u"FormMaps.DAT"_s, QByteArray(8192, 'x'));
    TDM1 dm;
    // The damaged file is renamed with ".damaged" and a fresh table opens in its place. Other
    // tables such as Programs still open, and the new table then stores mappings as usual.
    QVERIFY(dm.isOpen(FormMapsTable()) && dm.isOpen(ProgramsTable()));
    QVERIFY(QFile::exists(file + u".damaged"_s));
    dm.SetFormMap(u"a.example"_s, u"title"_s, u"Program"_s);
    QCOMPARE(dm.FormMaps(u"a.example"_s).size(), 1);
}

QTEST_GUILESS_MAIN(TstFormFill)
#include "tst_formfill.moc"
