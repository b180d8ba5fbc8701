/*
 * Tests THttpCli, a blocking HTTP/1.0 GET client, against a local THttpTestServer and plain
 * QTcpServer sockets. The Client helper connects a client to an in-memory QBuffer with adjustable
 * time-outs and records every progress callback. Its failure() turns a thrown EHttpException into
 * an optional, so tests can inspect the status code and reason. The data-driven slots check the
 * exact request text, body framing, error mapping, time-outs, size limits and the refusal of calls
 * made while a get is still waiting. In these tests, transport and protocol failures come back as
 * status 404 with a descriptive reason. After most failing gets the tests check that busy() is
 * false again, so the client can be reused.
 */
#include "httpcli.h"
#include "httptestserver.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A client writing into memory, with time-outs short enough for tests.
struct Client
{
    THttpCli cli;
    QByteArray body;
    // Members are built in declaration order, so body must be declared before buffer, which keeps
    // a pointer to it.
    QBuffer buffer{&body};
    // bodies() expects the last entry to equal the number of body bytes stored.
    QList<qint64> progress;

    explicit Client(int timeoutMs = 5000)
    {
        // The buffer must be open for writing before a get; streamThatRefusesDataIsAFileError
        // shows that a device refusing writes makes get throw EFileError.
        buffer.open(QIODevice::WriteOnly);
        cli.setReceiveStream(&buffer);
        // One value sets both the connect and the idle limit: 5000 ms by default, 300 ms in the
        // tests that wait for a time-out.
        cli.setConnectTimeout(timeoutMs);
        cli.setIdleTimeout(timeoutMs);
        // The callback captures this, so it is valid only while this Client lives at the same
        // address.
        cli.setProgress([this](qint64 n) { progress << n; });
    }
    void get(const QString &url)
    {
        cli.setUrl(url);
        // Returns only when the download has ended, yet the event loop keeps running meanwhile, as
        // the timer-driven tests rely on.
        cli.get();
    }
    // The HTTP error of a get, if there is one.
    std::optional<EHttpException> failure(const QString &url)
    {
        // Only EHttpException is caught here; EFileError and other TException types still
        // propagate to the caller.
        try {
            get(url);
        } catch (const EHttpException &e) {
            return e;
        }
        return std::nullopt;
    }
};

using Reply = THttpTestServer::Reply;

} // namespace

// Registering Reply as a metatype lets QTest::addColumn<Reply> and QFETCH carry it through the
// data tables.
Q_DECLARE_METATYPE(THttpTestServer::Reply)

class TstHttpCli : public QObject
{
    Q_OBJECT

private slots:
    void requestFor_data();
    void requestFor();
    void invalidAddress_data();
    void invalidAddress();
    void exactRequestOnTheWire();
    void bodies_data();
    void bodies();
    void failures_data();
    void failures();
    void refusedConnection();
    void connectTimeout();
    void idleTimeout_data();
    void idleTimeout();
    void tricklingServerEndsAtTheTotalTimeout();
    void sizeLimit_data();
    void sizeLimit();
    void secondRequestWhileBusyIsRefused();
    void streamThatRefusesDataIsAFileError();
};

// Each row maps a URL to its expected request line and Host value. Port 80 is dropped from Host,
// while other ports stay. The host is lower-cased, so "Mirror.Example" becomes "mirror.example",
// and an empty path becomes "/". Spaces are percent-encoded and "#top" is not sent. CR and LF
// become %0D%0A, so the URL cannot add a header line. An IPv6 host keeps its brackets.
void TstHttpCli::requestFor_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QByteArray>("host");
    QTest::newRow("standard port") << "http://www.quorvane.example/download/kpver.ini"
                                   << QByteArray("GET /download/kpver.ini HTTP/1.0") << QByteArray("www.quorvane.example");
    QTest::newRow("port 80 written out") << "http://www.quorvane.example:80/download/sites.zip"
                                         << QByteArray("GET /download/sites.zip HTTP/1.0")
                                         << QByteArray("www.quorvane.example");
    QTest::newRow("other port") << "http://127.0.0.1:8000/download/kpver.ini"
                                << QByteArray("GET /download/kpver.ini HTTP/1.0") << QByteArray("127.0.0.1:8000");
    QTest::newRow("no path") << "http://Mirror.Example" << QByteArray("GET / HTTP/1.0") << QByteArray("mirror.example");
    QTest::newRow("query kept, fragment dropped")
        << "http://h.example/a b?q=1 2#top" << QByteArray("GET /a%20b?q=1%202 HTTP/1.0") << QByteArray("h.example");
    QTest::newRow("line breaks cannot split the request")
        << "http://h.example/x\r\nX-Evil: 1" << QByteArray("GET /x%0D%0AX-Evil:%201 HTTP/1.0") << QByteArray("h.example");
    QTest::newRow("IPv6") << "http://[::1]:8080/x" << QByteArray("GET /x HTTP/1.0") << QByteArray("[::1]:8080");
}

void TstHttpCli::requestFor()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, requestLine);
    QFETCH(QByteArray, host);
    // requestFor is static and builds the whole request without a network. The header order and
    // values are fixed, and a blank line ends the request.
    QCOMPARE(THttpCli::requestFor(QUrl(url)),
             requestLine + "\r\n"
             "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
             "User-Agent: Mozilla/3.0 (compatible)\r\n"
             "Host: " + host + "\r\n\r\n");
}

// Each URL must be rejected before any connection: a scheme other than http, no host, an empty
// string, or port 99999, which is above 65535.
void TstHttpCli::invalidAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("https") << "https://www.quorvane.example/download/kpver.ini";
    QTest::newRow("ftp") << "ftp://www.quorvane.example/kpver.ini";
    QTest::newRow("no host") << "http:///download/kpver.ini";
    QTest::newRow("empty") << "";
    QTest::newRow("bad port") << "http://127.0.0.1:99999/";
}

void TstHttpCli::invalidAddress()
{
    QFETCH(QString, url);
    Client c;
    const auto e = c.failure(url);
    QVERIFY(e);
    QCOMPARE(e->statusCode(), 404);
    QVERIFY2(e->reason().contains(QLatin1String("http://")), qPrintable(e->reason()));
    QVERIFY(!c.cli.busy());
}

void TstHttpCli::exactRequestOnTheWire()
{
    THttpTestServer server;
    server.setFile("/download/kpver.ini", "[Versions]\r\n");
    Client c;
    c.get(server.url() + QStringLiteral("/download/kpver.ini"));
    const QByteArray port = server.url().section(u':', 2).toLatin1();
    // The server saw exactly one request, byte for byte the same as requestFor would build.
    QCOMPARE(server.requests,
             QList<QByteArray>{"GET /download/kpver.ini HTTP/1.0\r\n"
                               "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                               "User-Agent: Mozilla/3.0 (compatible)\r\n"
                               "Host: 127.0.0.1:" + port + "\r\n"
                               "\r\n"});
    QCOMPARE(c.body, QByteArray("[Versions]\r\n"));
}

// The bool in Reply says whether the server closes the connection after sending. With a
// Content-Length, the client must stop after that many bytes even while the server stays
// connected. Without one, the body runs until the connection closes. A lower-case header name and
// the padded value "  3 " still parse, so "abcdef" is cut to "abc". Lines ended by LF alone are
// accepted.
void TstHttpCli::bodies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("Content-Length, server stays connected")
        << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", false} << QByteArray("hello") << 200;
    QTest::newRow("no length, ends at close")
        << Reply{"HTTP/1.0 200 OK\r\nServer: test\r\n\r\nhello world", true} << QByteArray("hello world") << 200;
    QTest::newRow("bytes past the length are dropped")
        << Reply{"HTTP/1.0 200 OK\r\ncontent-length:  3 \r\n\r\nabcdef", true} << QByteArray("abc") << 200;
    QTest::newRow("empty body") << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false} << QByteArray() << 200;
    QTest::newRow("lines ended by LF alone")
        << Reply{"HTTP/1.0 200 OK\nContent-Length: 2\n\nok", true} << QByteArray("ok") << 200;
    // The explicit length of 14 is needed because the literal holds \0 bytes. The CR LF CR LF
    // inside it must not be taken for the end of a header.
    const QByteArray binary("PK\x03\x04\0\r\n\r\n\xff\0end", 14);
    QTest::newRow("binary body") << Reply{THttpTestServer::ok(binary), true} << binary << 200;
    // The 302 body is stored as an ordinary body and no Location is fetched; bodies() checks that
    // only "/f" was requested.
    QTest::newRow("redirect not followed")
        << Reply{"HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n\r\nmoved", true}
        << QByteArray("moved") << 302;
}

void TstHttpCli::bodies()
{
    QFETCH(Reply, reply);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    THttpTestServer server;
    server.setReply("/f", reply);
    Client c;
    c.get(server.url() + QStringLiteral("/f"));
    QCOMPARE(c.body, body);
    QCOMPARE(c.cli.statusCode(), status);
    QCOMPARE(server.paths, QList<QByteArray>{"/f"});
    // The guard keeps constLast off a list that may be empty when no body bytes arrive.
    if (!body.isEmpty())
        QCOMPARE(c.progress.constLast(), body.size());
}

// An error status from the server keeps its code and its reason phrase, and its error page is not
// written to the stream. A connection cut within the body keeps the 7 bytes of "partial" out of
// the 100 announced. Other transport and parse failures become 404. The status must be three
// digits other than 000, and the Content-Length must be non-negative and given only once.
void TstHttpCli::failures_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("404 with the server's reason, error page not stored")
        << Reply{"HTTP/1.0 404 File Gone Fishing\r\nContent-Length: 9\r\n\r\nnot here!", true} << 404
        << "File Gone Fishing" << QByteArray();
    QTest::newRow("500 from an HTTP/1.1 server")
        << Reply{"HTTP/1.1 500 Internal Server Error\r\n\r\n", true} << 500 << "Internal Server Error" << QByteArray();
    QTest::newRow("closed in the middle of the body keeps what came")
        << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npartial", true} << 404 << "after 7 of 100 bytes"
        << QByteArray("partial");
    QTest::newRow("closed without answering") << Reply{"", true} << 404 << "without answering" << QByteArray();
    QTest::newRow("closed within the header")
        << Reply{"HTTP/1.0 200 OK\r\nContent-Le", true} << 404 << "within the header" << QByteArray();
    QTest::newRow("not HTTP") << Reply{"SSH-2.0-OpenSSH_9.2\r\n\r\n", true} << 404 << "not HTTP" << QByteArray();
    QTest::newRow("status 000") << Reply{"HTTP/1.0 000 \r\n\r\nbody", true} << 404 << "not HTTP" << QByteArray();
    QTest::newRow("status code not three digits")
        << Reply{"HTTP/1.0 2000 OK\r\n\r\nbody", true} << 404 << "not HTTP" << QByteArray();
    QTest::newRow("negative Content-Length")
        << Reply{"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nbody", true} << 404 << "invalid Content-Length"
        << QByteArray();
    QTest::newRow("two different Content-Lengths")
        << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Length: 2\r\n\r\nbody", true} << 404
        << "invalid Content-Length" << QByteArray();
    // The server neither ends the 70000-byte header nor closes, so the client has to give up on
    // its own, with this reason rather than an idle time-out.
    QTest::newRow("header that never ends")
        << Reply{"HTTP/1.0 200 OK\r\nX: " + QByteArray(70000, 'x'), false} << 404 << "no end of header" << QByteArray();
}

void TstHttpCli::failures()
{
    QFETCH(Reply, reply);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QFETCH(QByteArray, kept);
    THttpTestServer server;
    server.setReply("/f", reply);
    Client c;
    const auto e = c.failure(server.url() + QStringLiteral("/f"));
    QVERIFY(e);
    QCOMPARE(e->statusCode(), code);
    QVERIFY2(e->reason().contains(reason), qPrintable(e->reason()));
    QCOMPARE(c.body, kept);
    QVERIFY(!c.cli.busy());
}

void TstHttpCli::refusedConnection()
{
    Client c;
    // Nothing listens on closedPort(), so the connection is refused at once instead of timing out.
    const auto e = c.failure(QStringLiteral("http://127.0.0.1:%1/download/kpver.ini").arg(THttpTestServer::closedPort()));
    QVERIFY(e);
    QCOMPARE(e->statusCode(), 404);
    QVERIFY2(e->reason().contains(QLatin1String("refused"), Qt::CaseInsensitive), qPrintable(e->reason()));
}

void TstHttpCli::connectTimeout()
{
    // A server that never accepts: once the kernel's queue of connections
    // waiting to be accepted is full, a new connection stays half open.
    QTcpServer server;
    // A backlog of 0 makes the queue as short as the system permits, so it fills after few
    // connections.
    server.setListenBacklogSize(0);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Queued connections are then never accepted, so they stay in the kernel queue.
    server.pauseAccepting();
    std::vector<std::unique_ptr<QTcpSocket>> queued;
    // Up to 8 sockets are opened until one cannot connect within 1 s; that last socket is the
    // half-open one.
    for (bool connected = true; connected && queued.size() < 8;) {
        queued.push_back(std::make_unique<QTcpSocket>());
        queued.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
        connected = queued.back()->waitForConnected(1000);
    }
    // If even the eighth socket connected, no half-open state can be produced here, so the test
    // cannot run.
    if (queued.back()->state() == QAbstractSocket::ConnectedState)
        QSKIP("this system accepts every connection at once");

    // A limit of 300 ms appears in the reason as "0.3 s".
    Client c(300);
    const auto e = c.failure(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    QVERIFY(e);
    QCOMPARE(e->statusCode(), 404);
    QVERIFY2(e->reason().contains(QLatin1String("No connection to 127.0.0.1:")), qPrintable(e->reason()));
    QVERIFY2(e->reason().endsWith(QLatin1String("within 0.3 s")), qPrintable(e->reason()));
}

// In both rows the server stays connected and silent. In the second it stops after 3 of 10 body
// bytes, and those 3 bytes stay in the buffer.
void TstHttpCli::idleTimeout_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("accepts and never answers") << Reply{"", false} << QByteArray();
    QTest::newRow("stalls in the body")
        << Reply{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc", false} << QByteArray("abc");
}

void TstHttpCli::idleTimeout()
{
    QFETCH(Reply, reply);
    QFETCH(QByteArray, kept);
    THttpTestServer server;
    server.setReply("/f", reply);
    Client c(300);
    // Other events are handled while the request waits.
    bool timerFiredWhileBusy = false;
    // Fires after 20 ms, while failure() is still waiting, and records busy() at that moment. This
    // shows that timers run during a get.
    QTimer::singleShot(20, [&] { timerFiredWhileBusy = c.cli.busy(); });
    const auto e = c.failure(server.url() + QStringLiteral("/f"));
    QVERIFY(e);
    QCOMPARE(e->statusCode(), 404);
    QVERIFY2(e->reason().contains(QLatin1String("sent nothing for 0.3 s")), qPrintable(e->reason()));
    QCOMPARE(c.body, kept);
    QVERIFY(timerFiredWhileBusy);
}

void TstHttpCli::tricklingServerEndsAtTheTotalTimeout()
{
    // Never silent for long, so only the limit on the whole download ends it.
    THttpTestServer server;
    // The fourth Reply field is the pause in ms between the server's writes. Each pause is far
    // below the 5 s idle limit, so only the 500 ms total limit can end the download.
    server.setReply("/f", Reply{THttpTestServer::ok(QByteArray(1000, 'x')), true, 0, 10});
    Client c;
    c.cli.setTotalTimeout(500);
    const auto e = c.failure(server.url() + QStringLiteral("/f"));
    QVERIFY(e);
    QCOMPARE(e->statusCode(), 404);
    QVERIFY2(e->reason().endsWith(QLatin1String("took longer than 0.5 s.")), qPrintable(e->reason()));
    QVERIFY(!c.cli.busy());
}

void TstHttpCli::sizeLimit_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("kept"); // bytes stored, at most when refused
    // The limit is inclusive: a body of exactly 1000 bytes is accepted.
    QTest::newRow("exactly the limit") << Reply{THttpTestServer::ok(QByteArray(1000, 'x'))} << true << qint64(1000);
    // An announced 1001 bytes is refused from the header alone, so nothing is stored.
    QTest::newRow("larger Content-Length refused before the body")
        << Reply{THttpTestServer::okHeader(1001), false, 1001} << false << qint64(0);
    // Without a Content-Length the server sends up to 100 MiB; the client stops once the body
    // passes 1000, having stored at most 1000 bytes.
    QTest::newRow("no length, body grows without end")
        << Reply{THttpTestServer::okHeader(-1), false, 100LL * 1024 * 1024} << false << qint64(1000);
}

void TstHttpCli::sizeLimit()
{
    QFETCH(Reply, reply);
    QFETCH(bool, accepted);
    QFETCH(qint64, kept);
    THttpTestServer server;
    server.setReply("/f", reply);
    Client c;
    c.cli.setMaxSize(1000);
    const auto e = c.failure(server.url() + QStringLiteral("/f"));
    if (accepted) {
        QVERIFY(!e);
        QCOMPARE(c.body.size(), kept);
        return;
    }
    QVERIFY(e);
    QVERIFY2(e->reason().endsWith(QLatin1String("is larger than 1000 bytes.")), qPrintable(e->reason()));
    QVERIFY(c.body.size() <= kept);
    QVERIFY(!c.cli.busy());
}

void TstHttpCli::secondRequestWhileBusyIsRefused()
{
    THttpTestServer server;
    // "/slow" accepts the request and never answers, so the get waits until the timer aborts it.
    server.setReply("/slow", Reply{"", false});
    server.setFile("/fast", "fast");
    Client c;
    const QString slow = server.url() + QStringLiteral("/slow");
    QBuffer other;
    other.open(QIODevice::WriteOnly);
    int refused = 0;
    // While the slow get waits, setUrl, setReceiveStream and get must each throw TException and
    // leave the url and the stream unchanged. abort() then ends the waiting get with a "cancelled"
    // reason.
    QTimer::singleShot(20, [&] {
        const auto refuses = [&](auto f) {
            try {
                f();
            } catch (const TException &) {
                ++refused;
            }
        };
        refuses([&] { c.cli.setUrl(server.url() + QStringLiteral("/fast")); });
        refuses([&] { c.cli.setReceiveStream(&other); });
        refuses([&] { c.cli.get(); });
        QCOMPARE(c.cli.url(), slow);
        QCOMPARE(c.cli.receiveStream(), &c.buffer);
        c.cli.abort();
    });
    const auto e = c.failure(slow);
    QCOMPARE(refused, 3);
    QVERIFY(e);
    QVERIFY2(e->reason().contains(QLatin1String("cancelled")), qPrintable(e->reason()));
    // Only "/slow" reached the server, so the refused get sent nothing.
    QCOMPARE(server.paths, QList<QByteArray>{"/slow"});

    // The client is free again.
    c.get(server.url() + QStringLiteral("/fast"));
    QCOMPARE(c.body, QByteArray("fast"));
}

void TstHttpCli::streamThatRefusesDataIsAFileError()
{
    THttpTestServer server;
    server.setFile("/f", "data");
    Client c;
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    c.cli.setReceiveStream(&readOnly);
    // The QBuffer warning from the refused write is expected; QTest also fails the test if the
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    // A stream that refuses writes raises EFileError, not EHttpException, so get is called
    // directly instead of through failure().
    QVERIFY_THROWS_EXCEPTION(EFileError, c.get(server.url() + QStringLiteral("/f")));
    QVERIFY(!c.cli.busy());
}

// A main without a GUI still runs a QCoreApplication event loop, which the sockets and timers here
// need.
QTEST_GUILESS_MAIN(TstHttpCli)
#include "tst_httpcli.moc"
