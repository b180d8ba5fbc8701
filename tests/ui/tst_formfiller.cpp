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

const QByteArray FramePage = THttpTestServer::ok(
    "<html><body><form><label>Download URL <input name=\"f9\" data-c=\"frame download\"></label></form></body></html>");

const QByteArray LoginPage = THttpTestServer::ok(
    "<html><body><form action=\"/session\" method=\"post\"><label>User name <input name=\"user\" data-c=\"user\">"
    "</label><label>Password <input type=\"password\" name=\"pw\" data-c=\"pw\"></label></form></body></html>");

void press(QKeyCombination key)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
}

} // namespace

class TstFormFiller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fillsWhatHasACounterpartAndNothingElse();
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
    // Puts the focus into the control and types the text as the author does.
    void typeInto(const QString &control, const QString &text);
    QString url(const char *path) const { return m_server->url() + QLatin1String(path); }

    std::unique_ptr<TDataFixture> m_data;
    std::unique_ptr<THttpTestServer> m_server;
    TDM1 *m_dm = nullptr;
    TForm1 *m_form = nullptr;
};

void TstFormFiller::init()
{
    m_data = std::make_unique<TDataFixture>();
    m_server = std::make_unique<THttpTestServer>();
    const quint16 port = QUrl(m_server->url()).port();
    m_server->setReply("/submit", {submitPage(port)});
    m_server->setReply("/frame", {FramePage});
    m_server->setReply("/login", {LoginPage});
    TConfig &c = m_data->config;
    c.Company = u"Kelsprint Ltd"_s;
    c.EMail = u"author@kelsprint.example"_s;
    start();
    c.ProgramName = u"Tidy Files"_s;
    c.Version = u"2.1"_s;
    c.License = u"shareware"_s;
    c.OS = u"Windows"_s;
    c.PADUrl = u"http://kelsprint.example/tidy.xml"_s;
    c.DLUrl1 = u"http://kelsprint.example/tidy.zip"_s;
    c.Desc80 = u"Tidies folders by rules"_s;
    c.Desc250 = QString(200, u'b');
    c.Desc450 = QString(400, u'm');
    m_dm->SaveProgram(c.ProgramName);
}

void TstFormFiller::cleanup()
{
    stop();
    m_server.reset();
    m_data.reset();
}

void TstFormFiller::start()
{
    m_dm = new TDM1;
    m_form = new TForm1;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TstFormFiller::stop()
{
    delete m_form;
    m_form = nullptr;
    delete m_dm;
    m_dm = nullptr;
}

void TstFormFiller::open(const QString &address)
{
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
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
    return result;
}

QMap<QString, QString> TstFormFiller::controls()
{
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
    QMap<QString, QString> out;
    for (const QVariant &pair : list)
        out.insert(pair.toList().value(0).toString(), pair.toList().value(1).toString());
    return out;
}

void TstFormFiller::typeInto(const QString &control, const QString &text)
{
    const QVariantList at = evaluate(u"(() => { const e = document.querySelector('[data-c=\"%1\"]');"
                                     "e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                                     "return [r.left + 5, r.top + r.height / 2]; })()"_s
                                         .arg(control))
                                .toList();
    QWidget *view = m_form->WebBrowser1->focusProxy();
    QVERIFY(view);
    const QPoint point(at.value(0).toInt(), at.value(1).toInt());
    QTest::mouseClick(view, Qt::LeftButton, {}, point);
    QTRY_VERIFY(evaluate(u"document.activeElement.dataset.c === '%1'"_s.arg(control)).toBool());
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTRY_COMPARE(controls().value(control).left(text.size()), text);
}

void TstFormFiller::fillsWhatHasACounterpartAndNothingElse()
{
    open(url("/submit"));
    typeInto(u"typed"_s, u"9.9"_s);
    if (QTest::currentTestFailed())
        return;
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), u"Filled 8 fields; 2 left empty"_s, 10000);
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
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), u"Filled 0 fields; 2 left empty"_s, 10000);
    QCOMPARE(controls(), expected);
}

void TstFormFiller::learnsTheAuthorsChoicePerSite()
{
    open(url("/submit"));
    m_form->FillForm1->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->StatusText().startsWith(u"Filled"_s), 10000);
    // The author types a text of his own into one box the fill did not know
    // and the program's name into another.
    typeInto(u"captcha"_s, u"x7q"_s);
    press(Qt::Key_Tab);
    typeInto(u"nom"_s, u"Tidy Files"_s);
    if (QTest::currentTestFailed())
        return;
    press(Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(m_dm->FormMaps(u"127.0.0.1"_s).value(u"nom"_s), u"Program"_s, 10000);
    // Text that the record does not hold teaches nothing.
    QCOMPARE(m_dm->FormMaps(u"127.0.0.1"_s).size(), 1);

    // After a restart the site's mapping fills the box; another host knows nothing of it.
    stop();
    start();
    QCOMPARE(m_dm->FormMaps(u"localhost"_s), (QHash<QString, QString>{}));
    open(url("/submit"));
    m_form->FillForm1->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), u"Filled 10 fields; 1 left empty"_s, 10000);
    QCOMPARE(controls().value(u"nom"_s), u"Tidy Files*"_s);
}

void TstFormFiller::fillLogin_data()
{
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
    stop();
    const quint16 port = QUrl(m_server->url()).port();
    sqlExec(m_data->dir.file(u"Sites.DAT"_s),
            u"INSERT INTO Sites (SiteName, HomeUrl, Username, Password) VALUES ('Example', 'http://127.0.0.1:%1/', "
            "'kel', 's3cret')"_s.arg(port));
    start();
    m_dm->SetCurrentSite(int(m_dm->SiteNames().indexOf(u"Example"_s)));
    open(u"http://%1:%2/login"_s.arg(host).arg(port));
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusText(), status, 10000);
    const QMap<QString, QString> expected{{u"user"_s, u"kel*"_s}, {u"pw"_s, password}};
    QCOMPARE(controls(), expected);
}

QTEST_MAIN(TstFormFiller)
#include "tst_formfiller.moc"
