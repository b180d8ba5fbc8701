// One current program in every window: however it is chosen, the data
// selector, the configuration window, the site selector's ticks and Fill
// form's values all follow the program that the data module holds.
#include "config.h"
#include "datafixture.h"
#include "datagrid.h"
#include "dm.h"
#include "fconfig.h"
#include "fdatasel.h"
#include "formfill.h"
#include "fsites.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

constexpr int NameRow = 13;
constexpr int KBRow = 19;

void addProgram(TDM1 &dm, TConfig &c, const QString &name, const QString &version, const QString &bytes)
{
    c.ProgramName = name;
    c.Version = version;
    c.FileSize = bytes;
    dm.SaveProgram(name);
}

// The user picks a name from the drop-down's list.
void pick(QComboBox *combo, const QString &name)
{
    const int index = combo->findText(name);
    QVERIFY(index >= 0);
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
    QTRY_VERIFY(!view->isVisible());
}

// The user replaces the drop-down's text by typing, and presses Enter if
// asked to.
void typeName(QComboBox *combo, const QString &text, bool enter)
{
    combo->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(combo->window()));
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), combo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    if (enter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

} // namespace

class TstCurrentProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyWindowFollows_data();
    void everyWindowFollows();

private:
    std::unique_ptr<TDataFixture> m_data;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<TfrmData> m_dataSel;
    std::unique_ptr<TfrmSites> m_sites;
    std::unique_ptr<TfrmConfig> m_config;
};

void TstCurrentProgram::init()
{
    m_data = std::make_unique<TDataFixture>();
    m_data->config.Company = u"Kestrel Software"_qs;
    m_dm = std::make_unique<TDM1>();
    SqlExec(m_data->dir.file(u"Sites.DAT"_qs), u"INSERT INTO Sites (SiteName) VALUES ('Site A'), ('Site B')"_qs);
    m_dm->RefreshData();
    addProgram(*m_dm, m_data->config, u"Heron Clock"_qs, u"1.2"_qs, u"1233920"_qs); // 1205 KB
    addProgram(*m_dm, m_data->config, u"Alpha"_qs, u"3.0"_qs, u"1843200"_qs);       // 1800 KB, current
    m_dataSel = std::make_unique<TfrmData>();
    m_dataSel->show();
    m_sites = std::make_unique<TfrmSites>();
    m_sites->show();
    m_config = std::make_unique<TfrmConfig>();
    m_config->show();
    m_config->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_config.get()));
}

void TstCurrentProgram::cleanup()
{
    m_config.reset();
    m_sites.reset();
    m_dataSel.reset();
    m_dm.reset();
    m_data.reset();
}

void TstCurrentProgram::everyWindowFollows_data()
{
    QTest::addColumn<QString>("window"); // where the program is chosen: "data", "config", or "module"
    QTest::addColumn<QString>("how");    // "pick", "type", "enter", "save" (a new name saved), "load"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("current");  // the program every window then shows
    QTest::addColumn<QString>("boxText");  // what the choosing drop-down says (as typed)
    QTest::addColumn<QString>("kb");
    QTest::addColumn<bool>("stored");      // a tick is stored for it; otherwise refused

    QTest::newRow("picked in the data selector")
        << "data" << "pick" << "Heron Clock" << "Heron Clock" << "Heron Clock" << "1205" << true;
    QTest::newRow("typed in another letter case in the data selector")
        << "data" << "type" << "heron clock" << "Heron Clock" << "heron clock" << "1205" << true;
    QTest::newRow("a missing name entered in the data selector")
        << "data" << "enter" << "Kestrel Clock" << "Kestrel Clock" << "Kestrel Clock" << "" << false;
    QTest::newRow("picked in the configuration window")
        << "config" << "pick" << "Heron Clock" << "Heron Clock" << "Heron Clock" << "1205" << true;
    QTest::newRow("typed in another letter case in the configuration window")
        << "config" << "type" << "HERON CLOCK" << "Heron Clock" << "HERON CLOCK" << "1205" << true;
    QTest::newRow("a missing name entered in the configuration window")
        << "config" << "enter" << "Kestrel Clock" << "Kestrel Clock" << "Kestrel Clock" << "" << false;
    QTest::newRow("saved under a new name in the configuration window")
        << "config" << "save" << "Alpha 2" << "Alpha 2" << "Alpha 2" << "1800" << true;
    QTest::newRow("loaded in another letter case (PAD import, start-up)")
        << "module" << "load" << "hERON cLOCK" << "Heron Clock" << "Heron Clock" << "1205" << true;
}

void TstCurrentProgram::everyWindowFollows()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, current);
    QFETCH(QString, boxText);
    QFETCH(QString, kb);
    QFETCH(bool, stored);
    TConfig &c = m_data->config;
    QCOMPARE(m_dataSel->StringGrid1->value(KBRow), u"1800"_qs);

    QComboBox *box = window == u"data"_qs ? m_dataSel->cboProgramName : m_config->cboProgramName;
    if (how == u"pick"_qs) {
        pick(box, text);
    } else if (how == u"type"_qs || how == u"enter"_qs) {
        typeName(box, text, how == u"enter"_qs);
    } else if (how == u"save"_qs) {
        typeName(box, text, false);
        m_config->Saveprogram1->trigger();
    } else {
        m_dm->LoadProgram(text);
    }

    QCOMPARE(c.ProgramName, current);
    QCOMPARE(m_dm->ProgramStored(), stored);
    // The drop-down used keeps what was typed; the other one names the
    // program.
    QComboBox *other = box == m_dataSel->cboProgramName ? m_config->cboProgramName : m_dataSel->cboProgramName;
    QCOMPARE(box->currentText(), boxText);
    QCOMPARE(other->currentText(), current);
    QCOMPARE(m_dataSel->StringGrid1->value(NameRow), current);
    QCOMPARE(m_config->FieldsProgram, current);
    // The KB value follows the size everywhere: the data selector, the
    // configuration window and Fill form.
    QCOMPARE(m_dataSel->StringGrid1->value(KBRow), kb);
    QCOMPARE(m_config->edtFileSizeK->text(), kb);
    QCOMPARE(FormValues(c).value(u"File size KB"_qs), kb);

    // A tick in the site selector is stored for that program, or refused.
    m_data->dialogs.calls.clear();
    m_sites->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_sites.get()));
    QTest::mouseClick(m_sites->dcbSubmitted, Qt::LeftButton);
    m_dm->SetCurrentSite(1); // another site: the tick is written
    const QString progSite = m_data->dir.file(u"ProgSite.DAT"_qs);
    if (stored) {
        QCOMPARE(m_data->dialogs.calls.size(), 0);
        QCOMPARE(SqlColumn(progSite, u"SELECT ProgramName || '/' || SiteName FROM ProgSite WHERE Submitted"_qs),
                 QStringList{current + u"/Site A"_qs});
        m_dm->SetCurrentSite(0);
        QVERIFY(m_sites->dcbSubmitted->isChecked());
        QVERIFY(m_dm->GetProgSiteFlag(u"Submitted"_qs));
    } else {
        QCOMPARE(m_data->dialogs.calls.size(), 1);
        QCOMPARE(m_data->dialogs.calls[0].text, u"Save the program first."_qs);
        QVERIFY(!m_sites->dcbSubmitted->isChecked());
        QCOMPARE(SqlValue(progSite, u"SELECT count(*) FROM ProgSite"_qs), u"0"_qs);
    }
}

QTEST_MAIN(TstCurrentProgram)
#include "tst_currentprogram.moc"
