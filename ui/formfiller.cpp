/*
 * Drives form filling on a web page by sending JSON commands to one bundled script and acting on
 * its answers. run wraps the script source as a function call with the command as its argument and
 * runs it in the application's own script world. fillForm makes two passes: a scan that describes
 * the page's controls, then, after ChooseFormValue has picked values for the empty ones here, a
 * fill whose counts become the status line. fillLogin sends the user name, and the password only
 * when the page's host matches one of the site's hosts. Console lines that start with this
 * filler's token report what was put into a control, and takeConsoleMessage stores the heading
 * learned for that host and control.
 */
#include "formfiller.h"

#include "config.h"
#include "dm.h"
#include "formfill.h"
#include "showerror.h"
#include "tables.h"
#include "translatemsg.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>

namespace {

// The script is read from the resource once, on first use, and kept for the rest of the run; if
// the resource cannot be opened the source stays empty.
const QString &script()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/quorvane/formfill.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return source;
}

// fromUserInput also accepts an address without a scheme, so "example.org/submit" still yields the
// host "example.org"; an address that gives no host yields an empty one, which fillLogin skips.
QString urlHost(const QString &address)
{
    return QUrl::fromUserInput(address).host();
}

// With no data module the result is the same as when reading fails: no stored maps for the host.
QHash<QString, QString> storedMaps(const QString &host)
{
    try {
        return DM1 ? DM1->FormMaps(host) : QHash<QString, QString>();
    } catch (const std::exception &) {
        // Without the memory the page's names decide.
        return {};
    }
}

} // namespace

// Each filler gets a fresh UUID inside its token, so its console lines carry a value the page
// cannot predict; the closing colon lets the JSON report follow directly after it.
TFormFiller::TFormFiller(QWebEnginePage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_token(QStringLiteral("quorvane-fill:") + QUuid::createUuid().toString(QUuid::WithoutBraces) + u':')
{
}

// The call text is "(" + script + ")(" + compact JSON of the command + ")", so the script must be
// a single function expression that takes the command object as its only argument.
void TFormFiller::run(const QVariantMap &command, const std::function<void(const QVariant &)> &done)
{
    const QString call = u'(' + script() + QStringLiteral(")(")
                         + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(command)).toJson(QJsonDocument::Compact))
                         + u')';
    // The page may go while the script runs: the answer then goes nowhere.
    QPointer<TFormFiller> self(this);
    // The callback holds a QPointer rather than this; if the filler is deleted before the page
    // answers, done is never called.
    m_page->runJavaScript(call, QWebEngineScript::ApplicationWorld, [self, done](const QVariant &result) {
        if (self)
            done(result);
    });
}

void TFormFiller::fillForm()
{
    // The address at the start of the scan; if the page has moved elsewhere by the time the answer
    // arrives, the answer is dropped.
    const QUrl page = m_page->url();
    run({{QStringLiteral("op"), QStringLiteral("scan")}}, [this, page](const QVariant &result) {
        const QVariantMap scan = result.toMap();
        const QVariantList controls = scan.value(QStringLiteral("controls")).toList();
        // The scan's own trap count; it also lets a page whose controls are all traps count as
        // having a form.
        const int unseen = scan.value(QStringLiteral("traps")).toInt();
        // Either there is nothing to fill or the page changed under the scan; in both cases no
        // fill command is sent.
        if ((controls.isEmpty() && unseen == 0) || m_page->url() != page) {
            emit finished(TranslateMsg(QStringLiteral("No form to fill on this page")));
            return;
        }
        const QHash<QString, QString> maps = storedMaps(page.host());
        const QHash<QString, QString> values = AppConfig ? FormValues(*AppConfig) : QHash<QString, QString>();
        const TFormNames &names = TFormNames::Shipped();
        QVariantList chosen;
        QHash<int, TFormOutcome> outcomes;
        int traps = unseen;
        // Only controls the scan marked empty are considered. The index i is the control's
        // position in the scan's list and is how the fill's answer refers back to it; each chosen
        // entry is sent as [index, value, heading, key].
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QVariantMap described = controls[i].toMap();
            if (!described.value(QStringLiteral("empty")).toBool())
                continue;
            const TFormControl control = TFormControl::fromMap(described);
            const TFormChoice choice = ChooseFormValue(control, names, maps, values);
            outcomes.insert(int(i), choice.outcome);
            if (choice.isValid())
                chosen.append(QVariant(QVariantList{int(i), choice.value, choice.heading, control.key}));
            else if (choice.outcome == TFormOutcome::Trap)
                ++traps;
        }
        // The token goes with the fill so the script can tag its later reports of corrections with
        // it.
        run({{QStringLiteral("op"), QStringLiteral("fill")},
             {QStringLiteral("values"), chosen},
             {QStringLiteral("token"), m_token}},
            [this, outcomes, traps](const QVariant &counts) {
                const QVariantMap m = counts.toMap();
                // Traps and other people's boxes are not counted as left
                // empty: nobody is to fill them.
                int left = 0;
                int tooLong = 0;
                // The script answers with the indexes still empty after filling; an index with no
                // outcome recorded here counts as Empty. Example: empties 2 (Trap), 5 (TooLong)
                // and 7 (not scanned as empty) give left 2 and tooLong 1.
                for (const QVariant &index : m.value(QStringLiteral("empty")).toList()) {
                    const TFormOutcome outcome = outcomes.value(index.toInt(), TFormOutcome::Empty);
                    if (outcome == TFormOutcome::Trap || outcome == TFormOutcome::NotOurs)
                        continue;
                    ++left;
                    tooLong += outcome == TFormOutcome::TooLong ? 1 : 0;
                }
                emit finished(FormFillStatus(m.value(QStringLiteral("filled")).toInt(), left, tooLong, traps));
            });
    });
}

void TFormFiller::fillLogin(const TSite &site)
{
    // With neither a user name nor a password there is nothing to send, so the script is not run.
    if (site.Username.isEmpty() && site.Password.isEmpty()) {
        emit finished(TranslateMsg(QStringLiteral("No user name or password is stored for %1")).arg(site.SiteName));
        return;
    }
    // The site's hosts come from its home, submit, search and update addresses; addresses without
    // a host are skipped.
    QVariantList hosts;
    for (const QString &address : {site.HomeUrl, site.SubmitUrl, site.SearchUrl, site.UpdateUrl}) {
        const QString host = urlHost(address);
        if (!host.isEmpty())
            hosts << host;
    }
    // The password leaves the program only for a page of the site's own
    // host; the script checks the host of each frame again.
    const auto bare = [](QString host) {
        host = host.toLower();
        return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
    };
    const QString pageHost = bare(m_page->url().host());
    // A page without a host never counts as the site's own page.
    const bool ownPage = !pageHost.isEmpty() && std::any_of(hosts.cbegin(), hosts.cend(), [&](const QVariant &h) {
                             return bare(h.toString()) == pageHost;
                         });
    const QString name = site.SiteName;
    const bool hasPassword = !site.Password.isEmpty();
    // On another host both the password and the host list are sent empty, so only the user name
    // can be filled.
    run({{QStringLiteral("op"), QStringLiteral("login")},
         {QStringLiteral("user"), site.Username},
         {QStringLiteral("password"), ownPage ? site.Password : QString()},
         {QStringLiteral("hosts"), ownPage ? hosts : QVariantList()}},
        [this, name, hasPassword](const QVariant &result) {
            const QVariantMap m = result.toMap();
            // A zero form count wins over the other answers; a positive withheld count is reported
            // only when the site has a password to withhold.
            if (m.value(QStringLiteral("forms")).toInt() == 0)
                emit finished(TranslateMsg(QStringLiteral("No login form on this page")));
            else if (hasPassword && m.value(QStringLiteral("withheld")).toInt() > 0)
                emit finished(TranslateMsg(QStringLiteral("The password for %1 is only filled in on that site's pages"))
                                  .arg(name));
            else
                emit finished(TranslateMsg(QStringLiteral("Filled the login for %1")).arg(name));
        });
}

bool TFormFiller::takeConsoleMessage(const QString &message)
{
    // Lines without this filler's token are returned false so other handlers can use them.
    if (!message.startsWith(m_token))
        return false;
    const QJsonObject report = QJsonDocument::fromJson(message.mid(m_token.size()).toUtf8()).object();
    const QString host = report.value(QStringLiteral("host")).toString();
    const QString key = report.value(QStringLiteral("key")).toString();
    const QString filledFrom = report.value(QStringLiteral("filledFrom")).toString();
    // Without the table (in use elsewhere, read-only) nothing is learned.
    if (host.isEmpty() || key.isEmpty() || !AppConfig || !DM1 || !DM1->isOpen(FormMapsTable()))
        return true;
    // HeadingOfValue finds which configured heading holds the value that was put into the control;
    // when that is the heading the fill used already, there is nothing new to learn.
    const QString heading =
        HeadingOfValue(report.value(QStringLiteral("value")).toString(), FormValues(*AppConfig), filledFrom);
    if (heading.isEmpty() || heading == filledFrom)
        return true;
    try {
        DM1->SetFormMap(host, key, heading);
        // The signal carries the host lowercased, while SetFormMap gets it as reported.
        emit learned(host.toLower(), key, heading);
    } catch (const std::exception &e) {
        // A failure to store is shown to the user rather than passed to the caller, so the console
        // handler still gets true.
        ShowException(e);
    }
    return true;
}

// Two pixmaps are drawn with the same shapes, one ink for the normal state and another for the
// active (hot) state.
QIcon FillFormImage()
{
    QIcon icon;
    for (const bool hot : {false, true}) {
        QPixmap pm(30, 20);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = hot ? QColor(0x1e, 0x6f, 0xd9) : QColor(0x45, 0x55, 0x6b);
        // A form of three boxes, the first two filled in, and a pen.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::white);
        // Boxes start at y 3.5, 8.5 and 13.5, each 3.5 high; the lines at y 5.25 and 10.25 run
        // through the middle of the first two.
        for (int row = 0; row < 3; ++row)
            p.drawRect(QRectF(6, 3.5 + row * 5, 13, 3.5));
        p.setPen(QPen(QColor(0xe0, 0x8a, 0x00), 1.4));
        p.drawLine(QPointF(8, 5.25), QPointF(16, 5.25));
        p.drawLine(QPointF(8, 10.25), QPointF(13, 10.25));
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 4), QPointF(19, 16));
        p.end();
        icon.addPixmap(pm, hot ? QIcon::Active : QIcon::Normal);
    }
    return icon;
}
