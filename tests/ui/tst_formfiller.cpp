/*
 * Tests the TForm1 window's form filling against pages served by a local HTTP test server. Each
 * test checks which boxes get the record's values, which stay empty, and what status text is
 * shown. Each test gets a fresh data fixture, server and window from init(), opens a page by
 * typing its address into the address box, starts the fill by shortcut or action, then reads back
 * every control that carries a data-c attribute through JavaScript. QVERIFY in a helper only
 * returns from that helper, so callers check QTest::currentTestFailed() before going on. Learned
 * per-site mappings and stored logins are checked across a stop() and start() of the window.
 */
#include "config.h"
#include "datafixture.h"
#include "dm.h"
#include "fmain.h"
#include "httptestserver.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A submission form as download sites make them: labels beside the boxes,
// boxes named only by id or by a placeholder, a drop-down of licence kinds,
// a 250-character text area, a box for a robot trap, one the author has
// typed into, and a form of another host that must stay as it is.
QByteArray submitPage(quint16 port)
{
    return THttpTestServer::ok(QStringLiteral(R"(<html><head><title>Submit</title></head><body>
<form action="/post" method="post">
  <label for="c1">Company name</label> <input id="c1" name="f1" data-c="company">
  <p>E-mail: <input name="x2" data-c="email"></p>
  <input id="software_title" data-c="program">
  <input name="v" placeholder="Version" data-c="version">
  <input name="typed" placeholder="Program version" data-c="typed">
  <select name="licence_type" data-c="licence"><option value="">Choose</option>
    <option value="fw">Freeware</option><option value="sw">Shareware</option></select>
  <select name="os" data-c="os"><option>Linux</option><option>Mac</option></select>
  <textarea name="description" maxlength="250" data-c="description"></textarea>
  <table><tr><td>PAD file URL:</td><td><input name="q7" data-c="pad"></td></tr></table>
  Nom du logiciel <input name="nom" data-c="nom">
  <input name="captcha" data-c="captcha">
  <input name="download" style="display:none" data-c="trap">
  <input type="password" name="password" data-c="password">
  <input type="hidden" name="email" value="" data-c="hidden">
  <input type="checkbox" name="keywords" value="" data-c="checkbox">
</form>
<iframe src="/frame" id="frame"></iframe>
<form action="http://127.0.0.2:%1/collect"><input name="email" data-c="elsewhere"></form>
<form action="/find" role="search"><input name="q" placeholder="Search software" data-c="search"></form>
</body></html>)")
                                   .arg(port)
                                   .toUtf8());
}

// Served at /frame and loaded by the submit page's iframe; its box sits inside a label with no for
// attribute, and the first test expects it filled with DLUrl1 and outlined, so the fill reaches
// into the frame's document.
const QByteArray FramePage = THttpTestServer::ok(
    "<html><body><form><label>Download URL <input name=\"f9\" data-c=\"frame download\"></label></form></body></html>");

// One user-name box and one password box; fillLogin expects the user name filled on either host
// and the password only on the host of the stored site's home address.
const QByteArray LoginPage = THttpTestServer::ok(
    "<html><body><form action=\"/session\" method=\"post\"><label>User name <input name=\"user\" data-c=\"user\">"
    "</label><label>Password <input type=\"password\" name=\"pw\" data-c=\"pw\"></label></form></body></html>");

// Pages of the shapes download sites use, one per kind of control that must
// stay empty or be shaped; each has boxes that are to be filled beside them.
const QByteArray TrapsPage = THttpTestServer::ok(R"h(<html><head><meta charset="utf-8"></head><body><form action="/post" method="post">
  <label>Company <input name="company" data-c="company"></label>
  <div style="position:absolute; left:-9999px"><label>Leave this field empty
    <input name="website" data-c="off-screen"></label></div>
  <input name="email" placeholder="Email" style="width:0; height:0; padding:0; border:0" data-c="zero-sized">
  <input name="mail" placeholder="Email" style="opacity:0" data-c="transparent">
  <input name="program" placeholder="Program name" style="position:absolute; clip:rect(0 0 0 0)" data-c="clipped">
  <input name="product" placeholder="Program name" style="clip-path:inset(50%)" data-c="clip-path">
  <div aria-hidden="true"><input name="ver" placeholder="Version" data-c="aria-hidden"></div>
  <div style="height:0; overflow:hidden"><input name="pad" placeholder="PAD URL" data-c="overflow"></div>
  <input name="dl" placeholder="Download URL" style="visibility:hidden" data-c="invisible">
  <label>Leave this field empty <input name="homepage" data-c="says so"></label>
  <label>Bitte leer lassen <input name="contact_email" data-c="says so in German"></label>
</form></body></html>)h");

// Search boxes, whether in their own form, loose on the page, or as the single box of a form with
// a Find button, must stay empty even when named program; only the two labelled boxes of the last
// form are filled, which gives the row's count of 2.
const QByteArray SearchPage = THttpTestServer::ok(R"h(<html><head><meta charset="utf-8"></head><body>
<form action="/search.php"><input name="kw" placeholder="Search software&hellip;" data-c="header search">
  <input type="submit" value="Go"></form>
<p><input name="k" placeholder="Find software, e.g. zip" data-c="find box"></p>
<form action="/lookup"><input name="program" data-c="one box and Find"><button>Find</button></form>
<form action="/post" method="post"><label>Program name <input name="program_name" data-c="program"></label>
  <label>Version <input name="version" data-c="version"></label><button>Submit</button></form>
</body></html>)h");

// The login form and the one-box newsletter form are passed over although their labels match
// record fields; only the PAD form's two boxes are filled.
const QByteArray BoxesPage = THttpTestServer::ok(R"h(<html><head><meta charset="utf-8"></head><body>
<form action="/login" method="post"><label>E-mail <input name="email" data-c="login"></label>
  <label>Company <input name="company" data-c="login company"></label>
  <label>Password <input type="password" name="pw"></label><button>Log in</button></form>
<form action="/join"><label>Your e-mail <input name="email" data-c="newsletter"></label>
  <button>Subscribe</button></form>
<form action="/pad" method="post"><label>PAD file URL <input name="pad" data-c="pad"></label>
  <label>E-mail <input name="c2" data-c="email"></label><button>Submit</button></form>
</body></html>)h");

// The 13-character company name exceeds maxlength 10 and the 3-character version exceeds maxlength
// 2, so both stay empty (the 2 too long). The 400-character Desc450 falls short of "at least 500",
// the third empty box. Each of the other seven expects the longest of Desc80, Desc250 and Desc450
// that fits: 80 takes Desc80, 250 takes the 200-character Desc250, 10 to 2000 takes Desc450, and
// maxlength 100 takes Desc80.
const QByteArray LimitsPage = THttpTestServer::ok(R"h(<html><head><meta charset="utf-8"></head><body><form action="/post" method="post">
  <label>Company <input name="company" maxlength="10" data-c="maxlength"></label>
  <label>Version <input name="version" maxlength="2" data-c="maxlength 2"></label>
  <label>Description (at least 500 characters) <textarea name="d1" data-c="at least"></textarea></label>
  <label>Description (max 80 chars) <textarea name="d2" data-c="max"></textarea></label>
  <label>Description, up to 250 characters <textarea name="d3" data-c="up to"></textarea></label>
  <label>Description (250 characters or less) <textarea name="d4" data-c="or less"></textarea></label>
  <label>Description (10 to 2000 characters) <textarea name="d5" data-c="range"></textarea></label>
  <label>Beschreibung (höchstens 80 Zeichen) <textarea name="description" data-c="German"></textarea></label>
  <label>Description (jusqu'à 250 caractères) <textarea name="d7" data-c="French"></textarea></label>
  <label>Description <textarea name="d8" maxlength="100" data-c="textarea maxlength"></textarea></label>
</form></body></html>)h");

// Each box expects the record's FileDate in the pattern its label or placeholder shows, and the
// type=date box in the year-month-day form that such an input's value always holds.
const QByteArray DatesPage = THttpTestServer::ok(R"h(<html><head><meta charset="utf-8"></head><body><form action="/post" method="post">
  <label>Release date (YYYY-MM-DD) <input name="d1" data-c="YYYY-MM-DD"></label>
  <label>Release date <input name="d2" placeholder="MM/DD/YYYY" data-c="MM/DD/YYYY"></label>
  <label>Release date <input name="d3" placeholder="DD.MM.YYYY" data-c="DD.MM.YYYY"></label>
  <label>Release date <input name="d4" placeholder="DD/MM/YYYY" data-c="DD/MM/YYYY"></label>
  <label>Release date <input name="d5" type="date" data-c="date box"></label>
</form></body></html>)h");

// The three-line SysReq is expected joined with commas in a one-line box, and with LF breaks in a
// text area; the joined text is longer than maxlength 20, the one too long. FileSize 1572864 bytes
// is expected as 1572864 / 1024 = 1536 in the KB box, and the contact name split into first and
// last name.
const QByteArray ShapesPage = THttpTestServer::ok(R"h(<html><head><meta charset="utf-8"></head><body><form action="/post" method="post">
  <label>System requirements <input name="req" data-c="one line"></label>
  <label>System requirements <textarea name="req2" data-c="text area"></textarea></label>
  <label>Requirements <input name="req3" maxlength="20" data-c="one line too short"></label>
  <label>Trial period <input name="program_trial" data-c="empty trial period"></label>
  <label>Description 45 <input name="short_desc_program" data-c="empty description 45"></label>
  <label>Address <input name="a1" data-c="address"></label>
  <label>Suite <input name="a2" data-c="empty suite"></label>
  <label>Size (KB) <input name="size" data-c="size in KB"></label>
  <label>First name <input name="fn" data-c="first name"></label>
  <label>Last name <input name="ln" data-c="last name"></label>
</form></body></html>)h");

// Sends the key combination to whichever widget holds focus, as a typed shortcut would arrive;
// with no focused widget the QVERIFY fails the test but only returns from this helper.
void press(QKeyCombination key)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
}

} // namespace

// QtTest runs init() before and cleanup() after each private slot, so every test starts from a new
// fixture, server, m_dm and window.
class TstFormFiller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fillsWhatHasACounterpartAndNothingElse();
    void fillsEachKindOfPage_data();
    void fillsEachKindOfPage();
    void learnsTheAuthorsChoicePerSite();
    void fillLogin_data();
    void fillLogin();

private:
    void start();
    void stop();
    void open(const QString &address);
    // The page's controls (frame included) by their data-c name: value, with
    // "*" after it when the control is outlined as filled.
    QMap<QString, QString> controls();
    QVariant evaluate(const QString &script);
    // Clicks into the control as the author does.
    void clickInto(const QString &control);
    // Puts the focus into the control and types the text as the author does.
    void typeInto(const QString &control, const QString &text);
    // Server base address plus path, e.g. url("/submit").
    QString url(const char *path) const { return m_server->url() + QLatin1String(path); }

    // Test data whose config holds the record and whose directory holds Sites.DAT; reset last in
    // cleanup().
    std::unique_ptr<TDataFixture> m_data;
    std::unique_ptr<THttpTestServer> m_server;
    // Created by start() and deleted by stop(); kept as raw pointers so a test can drop and
    // rebuild them mid-test while m_data and m_server stay.
    TDM1 *m_dm = nullptr;
    TForm1 *m_form = nullptr;
};

void TstFormFiller::init()
{
    m_data = std::make_unique<TDataFixture>();
    m_server = std::make_unique<THttpTestServer>();
    // The port of the server's base URL, which submitPage needs for its foreign-host form.
    const quint16 port = QUrl(m_server->url()).port();
    m_server->setReply("/submit", {submitPage(port)});
    m_server->setReply("/frame", {FramePage});
    m_server->setReply("/login", {LoginPage});
    m_server->setReply("/traps", {TrapsPage});
    m_server->setReply("/search", {SearchPage});
    m_server->setReply("/boxes", {BoxesPage});
    m_server->setReply("/limits", {LimitsPage});
    m_server->setReply("/dates", {DatesPage});
    m_server->setReply("/shapes", {ShapesPage});
    // Contact fields are set before start() and program fields after it, then saved with
    // SaveProgram under the program name.
    TConfig &c = m_data->config;
    c.Company = u"Kelsprint Ltd"_s;
    c.EMail = u"author@kelsprint.example"_s;
    c.Contact = u"Ann van Kelso"_s;
    c.Addr1 = u"1 High Street"_s;
    start();
    c.ProgramName = u"Tidy Files"_s;
    c.Version = u"2.1"_s;
    c.License = u"shareware"_s;
    c.OS = u"Windows"_s;
    c.PADUrl = u"http://kelsprint.example/tidy.xml"_s;
    c.DLUrl1 = u"http://kelsprint.example/tidy.zip"_s;
    c.Desc80 = u"Tidies folders by rules"_s;
    // 200 and 400 characters, so the limits page can tell by length which description went into
    // each text area.
    c.Desc250 = QString(200, u'b');
    c.Desc450 = QString(400, u'm');
    // CRLF-separated lines; the shapes row expects them joined by commas in a one-line box.
    c.SysReq = u"Windows 7 or later\r\n4 GB RAM\r\n50 MB free disk space"_s;
    c.FileDate = QDate(2024, 3, 15);
    // In bytes: 1572864 / 1024 = 1536, the value expected in the Size (KB) box.
    c.FileSize = u"1572864"_s;
    m_dm->SaveProgram(c.ProgramName);
}

void TstFormFiller::cleanup()
{
    // Tears down in the reverse order of init(): window and m_dm first, then server, then fixture.
    stop();
    m_server.reset();
    m_data.reset();
}

void TstFormFiller::start()
{
    m_dm = new TDM1;
    m_form = new TForm1;
    m_form->show();
    // Waits until the window is active so key clicks sent to the focus widget reach it.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TstFormFiller::stop()
{
    // Deletes the window before m_dm, the reverse of start(); a later start() builds both again
    // from the stored data.
    delete m_form;
    m_form = nullptr;
    delete m_dm;
    m_dm = nullptr;
}

void TstFormFiller::open(const QString &address)
{
    // The spy is connected before navigation so a load that finishes quickly is still caught;
    // loadFinished's first argument tells whether the load succeeded.
    QSignalSpy loaded(m_form->WebBrowser1, &QWebEngineView::loadFinished);
    m_form->cboUrl->setEditText(address);
    m_form->FindAddress();
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.first().first().toBool());
}

QVariant TstFormFiller::evaluate(const QString &script)
{
    QVariant result;
    bool done = false;
    m_form->WebBrowser1->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    // The wait sits in a void lambda because QTRY_VERIFY_WITH_TIMEOUT returns without a value on
    // failure, which a function returning QVariant cannot do; on timeout an empty QVariant is
    // returned and the test is already failed.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
    return result;
}

QMap<QString, QString> TstFormFiller::controls()
{
    // A select's value is its chosen option's value, so licence reads sw, and a checkbox's value
    // is its value attribute whether checked or not; '*' reflects only an inline outline style. If
    // the script fails, toList() of the invalid result is empty and so is the map.
    const QVariantList list = evaluate(uR"((() => {
        const docs = [document];
        const frame = document.getElementById('frame');
        if (frame) docs.push(frame.contentDocument);
        const out = [];
        for (const doc of docs)
            for (const el of doc.querySelectorAll('[data-c]'))
                out.push([el.dataset.c, el.value + (el.style.outline ? '*' : '')]);
        return out;
    })())"_s).toList();
    // QMap::insert replaces, so a data-c name used twice keeps only its last value.
    QMap<QString, QString> out;
    for (const QVariant &pair : list)
        out.insert(pair.toList().value(0).toString(), pair.toList().value(1).toString());
    return out;
}

void TstFormFiller::clickInto(const QString &control)
{
    // Scrolls the control to the centre, then takes a point 5 px in from its left edge at half its
    // height, in viewport coordinates. A data-c with no match makes the script throw, and the
    // point falls back to 0,0.
    const QVariantList at = evaluate(u"(() => { const e = document.querySelector('[data-c=\"%1\"]');"
                                     "e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                                     "return [r.left + 5, r.top + r.height / 2]; })()"_s
                                         .arg(control))
                                .toList();
    // The focus proxy is the widget that takes the view's mouse and key input; the test then waits
    // until the page reports this control as the active element.
    QWidget *view = m_form->WebBrowser1->focusProxy();
    QVERIFY(view);
    const QPoint point(at.value(0).toInt(), at.value(1).toInt());
    QTest::mouseClick(view, Qt::LeftButton, {}, point);
    QTRY_VERIFY(evaluate(u"document.activeElement.dataset.c === '%1'"_s.arg(control)).toBool());
}

void TstFormFiller::typeInto(const QString &control, const QString &text)
{
    clickInto(control);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClicks(QApplication::focusWidget(), text);
    // Only the first text.size() characters are compared, since controls() appends '*' to outlined
    // boxes.
    QTRY_COMPARE(controls().value(control).left(text.size()), text);
}

void TstFormFiller::fillsWhatHasACounterpartAndNothingElse()
{
    open(url("/submit"));
    // The author's own text in 'typed' must survive the fill, which Ctrl+Shift+F starts.
    typeInto(u"typed"_s, u"9.9"_s);
    if (QTest::currentTestFailed())
        return;
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    // The 8 filled are company, email, program, version, licence, description, pad and the frame's
    // download box.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), u"Filled 8 fields; 2 left empty"_s, 10000);
    // os keeps its first option, unoutlined, since neither option matches the record's OS;
    // password, hidden, checkbox, captcha, trap, foreign-host and search boxes stay empty.
    const QMap<QString, QString> expected{
        {u"company"_s, u"Kelsprint Ltd*"_s},
        {u"email"_s, u"author@kelsprint.example*"_s},
        {u"program"_s, u"Tidy Files*"_s},
        {u"version"_s, u"2.1*"_s},
        {u"typed"_s, u"9.9"_s},
        {u"licence"_s, u"sw*"_s},
        {u"os"_s, u"Linux"_s},
        {u"description"_s, QString(200, u'b') + u'*'},
        {u"pad"_s, u"http://kelsprint.example/tidy.xml*"_s},
        {u"nom"_s, u""_s},
        {u"captcha"_s, u""_s},
        {u"trap"_s, u""_s},
        {u"password"_s, u""_s},
        {u"hidden"_s, u""_s},
        {u"checkbox"_s, u""_s},
        {u"frame download"_s, u"http://kelsprint.example/tidy.zip*"_s},
        {u"elsewhere"_s, u""_s},
        {u"search"_s, u""_s},
    };
    QCOMPARE(controls(), expected);

    // A second fill finds nothing more to do and changes nothing.
    m_form->setStatusText(QString());
    m_form->FillForm1->trigger();
    // Filled 0 because every box that can be filled already holds its value.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), u"Filled 0 fields; 2 left empty"_s, 10000);
    QCOMPARE(controls(), expected);
}

void TstFormFiller::fillsEachKindOfPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("expected"); // control, value ("*": outlined as filled), ...
    // A null QString; controls() gives "" for an empty box, and the two compare equal in QMap.
    const QString none;
    // All 10 hidden or labelled-as-trap boxes would otherwise match record fields, e.g. by their
    // Email placeholders; only the visible company box is filled.
    QTest::newRow("traps") << u"/traps"_s << u"Filled 1 fields; 0 left empty; 10 skipped as traps"_s
                           << QStringList{u"company"_s, u"Kelsprint Ltd*"_s, u"off-screen"_s, none,
                                          u"zero-sized"_s, none, u"transparent"_s, none,
                                          u"clipped"_s, none, u"clip-path"_s, none,
                                          u"aria-hidden"_s, none, u"overflow"_s, none,
                                          u"invisible"_s, none, u"says so"_s, none,
                                          u"says so in German"_s, none};
    QTest::newRow("search boxes") << u"/search"_s << u"Filled 2 fields; 0 left empty"_s
                                  << QStringList{u"header search"_s, none, u"find box"_s, none,
                                                 u"one box and Find"_s, none, u"program"_s, u"Tidy Files*"_s,
                                                 u"version"_s, u"2.1*"_s};
    QTest::newRow("login and newsletter boxes")
        << u"/boxes"_s << u"Filled 2 fields; 0 left empty"_s
        << QStringList{u"login"_s, none, u"login company"_s, none, u"newsletter"_s, none, u"pad"_s, u"http://kelsprint.example/tidy.xml*"_s,
                       u"email"_s, u"author@kelsprint.example*"_s};
    const QString desc80 = u"Tidies folders by rules*"_s;
    const QString desc250 = QString(200, u'b') + u'*';
    QTest::newRow("limits") << u"/limits"_s << u"Filled 7 fields; 3 left empty (2 too long)"_s
                            << QStringList{u"maxlength"_s, none, u"maxlength 2"_s, none, u"at least"_s, none,
                                           u"max"_s, desc80, u"up to"_s, desc250, u"or less"_s, desc250,
                                           u"range"_s, QString(400, u'm') + u'*', u"German"_s, desc80,
                                           u"French"_s, desc250, u"textarea maxlength"_s, desc80};
    QTest::newRow("dates") << u"/dates"_s << u"Filled 5 fields; 0 left empty"_s
                           << QStringList{u"YYYY-MM-DD"_s, u"2024-03-15*"_s, u"MM/DD/YYYY"_s, u"03/15/2024*"_s,
                                          u"DD.MM.YYYY"_s, u"15.03.2024*"_s, u"DD/MM/YYYY"_s, u"15/03/2024*"_s,
                                          u"date box"_s, u"2024-03-15*"_s};
    QTest::newRow("shapes and empty values")
        << u"/shapes"_s << u"Filled 6 fields; 4 left empty (1 too long)"_s
        << QStringList{u"one line"_s, u"Windows 7 or later, 4 GB RAM, 50 MB free disk space*"_s,
                       u"text area"_s, u"Windows 7 or later\n4 GB RAM\n50 MB free disk space*"_s,
                       u"one line too short"_s, none, u"empty trial period"_s, none,
                       u"empty description 45"_s, none, u"address"_s, u"1 High Street*"_s,
                       u"empty suite"_s, none, u"size in KB"_s, u"1536*"_s,
                       u"first name"_s, u"Ann*"_s, u"last name"_s, u"van Kelso*"_s};
}

// Runs once per row of fillsEachKindOfPage_data().
void TstFormFiller::fillsEachKindOfPage()
{
    QFETCH(QString, path);
    QFETCH(QString, status);
    QFETCH(QStringList, expected);
    open(m_server->url() + path);
    m_form->FillForm1->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), status, 10000);
    QMap<QString, QString> wanted;
    // Stepping by two builds the name-to-value map; an odd last entry would be dropped.
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        wanted.insert(expected[i], expected[i + 1]);
    QCOMPARE(controls(), wanted);
}

void TstFormFiller::learnsTheAuthorsChoicePerSite()
{
    open(url("/submit"));
    m_form->FillForm1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->StatusText().startsWith(u"Filled"_s), 10000);
    // The author types a text of his own into one box the fill did not know
    // and the program's name into another.
    typeInto(u"captcha"_s, u"x7q"_s);
    // Tab moves focus out of the box, after which the mapping is expected to appear.
    press(Qt::Key_Tab);
    typeInto(u"nom"_s, u"Tidy Files"_s);
    if (QTest::currentTestFailed())
        return;
    press(Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(m_dm->FormMaps(u"127.0.0.1"_s).value(u"nom"_s), u"Program"_s, 10000);
    // The author clears a box the fill put a value into: it is to stay empty.
    clickInto(u"version"_s);
    if (QTest::currentTestFailed())
        return;
    // Ctrl+A and Backspace empty the box the fill put the version into; the field name v is then
    // stored as '-', meaning leave empty.
    press(Qt::CTRL | Qt::Key_A);
    press(Qt::Key_Backspace);
    press(Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(m_dm->FormMaps(u"127.0.0.1"_s).value(u"v"_s), u"-"_s, 10000);
    // Text that the record does not hold teaches nothing.
    QCOMPARE(m_dm->FormMaps(u"127.0.0.1"_s).size(), 2);

    // After a restart the site's mappings fill the one box and keep the
    // other empty; another host knows nothing of them.
    stop();
    // stop() and start() drop the window and m_dm, so the mappings must come back from stored
    // data.
    start();
    // localhost reaches the same server under another host name, so it gets no mappings.
    QCOMPARE(m_dm->FormMaps(u"localhost"_s), (QHash<QString, QString>{}));
    open(url("/submit"));
    m_form->FillForm1->trigger();
    // nom is now filled from the stored mapping, while the version box is left empty by it.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), u"Filled 9 fields; 2 left empty"_s, 10000);
    QCOMPARE(controls().value(u"nom"_s), u"Tidy Files*"_s);
    QCOMPARE(controls().value(u"version"_s), u""_s);
}

void TstFormFiller::fillLogin_data()
{
    // host is the name the login page is opened under; password is the expected pw value, with '*'
    // when outlined.
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("status");
    QTest::newRow("the site's own page") << "127.0.0.1" << "s3cret*" << "Filled the login for Example";
    QTest::newRow("another host") << "localhost" << ""
                                  << "The password for Example is only filled in on that site's pages";
}

void TstFormFiller::fillLogin()
{
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(QString, status);
    // The site row is written while no window or m_dm exists, and the new ones from start() list
    // it in SiteNames.
    stop();
    const quint16 port = QUrl(m_server->url()).port();
    SqlExec(m_data->dir.file(u"Sites.DAT"_s),
            u"INSERT INTO Sites (SiteName, HomeUrl, Username, Password) VALUES ('Example', 'http://127.0.0.1:%1/', "
            "'kel', 's3cret')"_s.arg(port));
    start();
    // indexOf gives -1 if the site is missing, and that value is passed on unchanged.
    m_dm->SetCurrentSite(int(m_dm->SiteNames().indexOf(u"Example"_s)));
    open(u"http://%1:%2/login"_s.arg(host).arg(port));
    // Ctrl+Shift+L starts the login fill; the user name is expected on both hosts, the password
    // only on the site's own host.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), status, 10000);
    const QMap<QString, QString> expected{{u"user"_s, u"kel*"_s}, {u"pw"_s, password}};
    QCOMPARE(controls(), expected);
}

// Creates the QApplication the web view needs and runs every private slot; the moc include
// supplies the Q_OBJECT code for the class defined in this file.
QTEST_MAIN(TstFormFiller)
#include "tst_formfiller.moc"
