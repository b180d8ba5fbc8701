/*
 * Fetches one URL with a hand-built HTTP/1.0 GET over a plain TCP socket, waiting in a local event
 * loop. get() checks the client's state, builds the request with requestFor(), marks the client
 * busy and runs a Transfer kept on its own stack. Transfer::run() connects the socket and timer
 * signals; every socket handler goes through guarded(), which ignores signals once the transfer
 * has ended and stores any exception as the error. Bytes gather as header until its empty line;
 * parseHeader() then sets the status and Content-Length, and writeBody() streams the rest into the
 * receiving stream. finish() stops the timers and quits the loop, after which get() rethrows any
 * stored error; abort() reaches the running Transfer through m_transfer.
 */
#include "httpcli.h"

#include "translatemsg.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <exception>

// The exception's message is the code and the reason joined by a space, e.g. "503 Service
// Unavailable".
EHttpException::EHttpException(int statusCode, const QString &reason)
    : TException(QString::number(statusCode) + u' ' + reason)
    , m_statusCode(statusCode)
    , m_reason(reason)
{
}

namespace {

// The code that failures of the connection itself carry.
constexpr int NetworkFailure = 404;
// A longer header than this is not an HTTP answer we want to keep reading.
constexpr qsizetype MaxHeaderSize = 64 * 1024;
// Most bytes taken from the socket in one read, and so the largest piece handed to writeBody().
constexpr qint64 ReadChunk = 64 * 1024;

// Milliseconds shown as seconds for messages: 1500 gives "1.5 s".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0) + QStringLiteral(" s");
}

// Index just past the empty line that ends the header, or -1. Servers that
// end lines with LF alone are accepted too.
qsizetype headerEnd(const QByteArray &data)
{
    // Whichever terminator comes first ends the header. In "HTTP/1.0 200 OK\n\nbody" only "\n\n"
    // is found, at 15, and 17 is returned.
    const qsizetype crlf = data.indexOf("\r\n\r\n");
    const qsizetype lf = data.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

// The host as the Host header writes it: an IPv6 address in brackets.
QString hostText(const QUrl &url)
{
    // QUrl gives an IPv6 host without brackets, so one containing a colon is wrapped: "::1"
    // becomes "[::1]".
    const QString host = url.host(QUrl::FullyEncoded);
    return host.contains(u':') ? u'[' + host + u']' : host;
}

// At least one character, and nothing but ASCII digits, so a sign, a space or a decimal point
// makes the text fail.
bool allDigits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

// One GET: the socket, the wait and the parsing of the answer. Errors met in
// the socket's signal handlers are kept and rethrown by get() once the local
// event loop has returned, since exceptions must not cross the event loop.
class THttpCli::Transfer
{
public:
    Transfer(THttpCli &cli, const QUrl &url, QByteArray request);
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // Runs the request; afterwards error() tells how it ended.
    void run();
    void cancel();
    std::exception_ptr error() const { return m_error; }

private:
    template<typename F>
    void guarded(F f);
    void fail(const QString &reason);
    void fail(std::exception_ptr e);
    void finish();
    void onConnected();
    void onReadyRead();
    void onClosed();
    void onSocketError(QAbstractSocket::SocketError e);
    void parseHeader(const QByteArray &header);
    void writeBody(QByteArray data);
    void failTooLarge();

    THttpCli &m_cli;
    const QUrl m_url;
    const QString m_where;
    const QByteArray m_request;
    QTcpSocket m_socket;
    QEventLoop m_loop;
    QTimer m_connectTimer;
    QTimer m_idleTimer;
    QTimer m_totalTimer;
    bool m_connected = false;
    QByteArray m_header;
    bool m_headerDone = false;
    qint64 m_contentLength = -1;
    qint64 m_received = 0;
    bool m_done = false;
    std::exception_ptr m_error;
};

// m_where is "host:port" for messages, with port 80 when the URL names none, e.g.
// "example.org:80".
THttpCli::Transfer::Transfer(THttpCli &cli, const QUrl &url, QByteArray request)
    : m_cli(cli)
    , m_url(url)
    , m_where(hostText(url) + u':' + QString::number(url.port(80)))
    , m_request(std::move(request))
{
    // Each timer fires once; the idle timer is restarted by hand on every piece of data.
    m_connectTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    m_totalTimer.setSingleShot(true);
}

THttpCli::Transfer::~Transfer()
{
    // Closing the socket emits signals; nothing of ours may hear them now.
    m_socket.disconnect();
    // abort() drops the connection at once, discarding anything still waiting to be written.
    m_socket.abort();
}

template<typename F>
void THttpCli::Transfer::guarded(F f)
{
    // Signals that arrive after finish() or fail() are ignored, so a transfer ends only once.
    if (m_done)
        return;
    try {
        // An exception from a handler, such as the EFileError from writeBody(), becomes the stored
        // error and ends the loop instead of propagating through the event loop.
        f();
    } catch (...) {
        fail(std::current_exception());
    }
}

void THttpCli::Transfer::fail(const QString &reason)
{
    // Connection-level failures carry the NetworkFailure code, so callers see them as an
    // EHttpException with status 404.
    fail(std::make_exception_ptr(EHttpException(NetworkFailure, reason)));
}

void THttpCli::Transfer::fail(std::exception_ptr e)
{
    // The error is only stored here; get() rethrows it after run() returns.
    m_error = std::move(e);
    finish();
}

void THttpCli::Transfer::finish()
{
    // m_done is what run(), cancel(), guarded() and onReadyRead() test to tell that the transfer
    // has ended.
    m_done = true;
    m_connectTimer.stop();
    m_idleTimer.stop();
    m_totalTimer.stop();
    m_loop.quit();
}

void THttpCli::Transfer::run()
{
    // Each connection uses the loop as its context, so Qt drops it when the loop is destroyed with
    // the Transfer.
    QObject::connect(&m_socket, &QTcpSocket::connected, &m_loop, [this] { guarded([this] { onConnected(); }); });
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_loop, [this] { guarded([this] { onReadyRead(); }); });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_loop, [this] { guarded([this] { onClosed(); }); });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_loop,
                     [this](QAbstractSocket::SocketError e) { guarded([this, e] { onSocketError(e); }); });
    // The timer handlers call fail() directly. finish() stops every timer, so none can fire after
    // the end.
    QObject::connect(&m_connectTimer, &QTimer::timeout, &m_loop, [this] {
        fail(TranslateMsg(QStringLiteral("No connection to %1 within %2")).arg(m_where, seconds(m_cli.m_connectTimeout)));
    });
    QObject::connect(&m_idleTimer, &QTimer::timeout, &m_loop, [this] {
        fail(TranslateMsg(QStringLiteral("The server %1 sent nothing for %2")).arg(m_where, seconds(m_cli.m_idleTimeout)));
    });
    QObject::connect(&m_totalTimer, &QTimer::timeout, &m_loop, [this] {
        fail(TranslateMsg(QStringLiteral("The download from %1 took longer than %2 s."))
                 .arg(m_where, QString::number(m_cli.m_totalTimeout / 1000.0)));
    });

    // The connect timer covers the name look-up and the connection. The total timer runs from here
    // to the body's end, and only when a limit is set.
    m_connectTimer.start(m_cli.m_connectTimeout);
    if (m_cli.m_totalTimeout > 0)
        m_totalTimer.start(m_cli.m_totalTimeout);
    // The request goes straight to the server, whatever proxy the application has set.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    // A server faster than the disk waits rather than filling memory.
    m_socket.setReadBufferSize(4 * ReadChunk);
    // Port 80 when the URL names none; EncodeUnicode gives an international host name in its ASCII
    // form.
    m_socket.connectToHost(m_url.host(QUrl::EncodeUnicode), static_cast<quint16>(m_url.port(80)));
    // An error may already have ended the transfer here. A quit() issued before exec() would not
    // stop the loop, so in that case the loop is not entered.
    if (!m_done)
        m_loop.exec();
    // The loop also ends when the application quits.
    if (!m_done)
        fail(TranslateMsg(QStringLiteral("The download from %1 was interrupted")).arg(m_where));
}

void THttpCli::Transfer::cancel()
{
    // Does nothing once the transfer has ended, so an abort() after completion changes no result.
    if (!m_done)
        fail(TranslateMsg(QStringLiteral("The download from %1 was cancelled")).arg(m_where));
}

void THttpCli::Transfer::onConnected()
{
    // m_connected selects which message onSocketError() gives.
    m_connected = true;
    m_connectTimer.stop();
    m_idleTimer.start(m_cli.m_idleTimeout);
    // The whole request is queued in one write; the idle timer now waits for the server's first
    // bytes.
    m_socket.write(m_request);
}

void THttpCli::Transfer::onReadyRead()
{
    // Reads until the socket is drained or the transfer has ended; each piece restarts the idle
    // timer.
    while (!m_done && m_socket.bytesAvailable() > 0) {
        QByteArray data = m_socket.read(ReadChunk);
        m_idleTimer.start(m_cli.m_idleTimeout);
        if (!m_headerDone) {
            m_header += data;
            const qsizetype end = headerEnd(m_header);
            if (end < 0) {
                // The size is checked only while no end has been found, so at most MaxHeaderSize
                // plus one chunk is ever held as header.
                if (m_header.size() > MaxHeaderSize)
                    fail(TranslateMsg(QStringLiteral("The answer of %1 has no end of header")).arg(m_where));
                continue;
            }
            // Bytes after the empty line are the start of the body and go to writeBody() like any
            // other piece.
            data = m_header.mid(end);
            m_header.truncate(end);
            m_headerDone = true;
            parseHeader(m_header);
            // An error status, a refused Content-Length or a zero length has already ended the
            // transfer here.
            if (m_done)
                return;
        }
        writeBody(std::move(data));
    }
}

void THttpCli::Transfer::parseHeader(const QByteArray &header)
{
    // Lines are split on LF and a trailing CR is dropped, matching headerEnd()'s acceptance of
    // either ending. The header always holds at least its empty line, so a first line exists.
    QList<QByteArray> lines = header.split('\n');
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }

    // "HTTP/1.x 200 Reason". No status code begins with 0: 000 would read
    // as a success and as "no status line came" at once.
    const QByteArray &status = lines.constFirst();
    // "HTTP/1.1 404 Not Found" has its first space at 8, the code "404" at 9 to 11 and a space at
    // 12. "HTTP/1.0 2000" fails because character 12 is a digit.
    const qsizetype space = status.indexOf(' ');
    const QByteArray code = space < 0 ? QByteArray() : status.mid(space + 1, 3);
    if (!status.startsWith("HTTP/") || !allDigits(code) || code.size() != 3 || code.at(0) < '1'
        || (status.size() > space + 4 && status.at(space + 4) != ' ')) {
        fail(TranslateMsg(QStringLiteral("The answer of %1 is not HTTP")).arg(m_where));
        return;
    }
    // The status is stored on the client before it is judged, so statusCode() reports even a
    // failing answer.
    m_cli.m_statusCode = code.toInt();
    m_cli.m_reasonPhrase = QString::fromLatin1(status.mid(space + 4).trimmed());

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Only Content-Length is read, its name compared without regard to case; every other
        // header is passed over.
        if (colon < 0 || line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray value = line.mid(colon + 1).trimmed();
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // Refused: a value that is not plain digits or does not parse, and a repeated header that
        // disagrees with an earlier one. Repeats with the same value are accepted.
        if (!ok || !allDigits(value) || (m_contentLength >= 0 && m_contentLength != length)) {
            fail(TranslateMsg(QStringLiteral("The answer of %1 has an invalid Content-Length")).arg(m_where));
            return;
        }
        m_contentLength = length;
    }

    // A status of 400 or above ends the transfer here, before any body is written; other statuses
    // go on to store their body.
    if (m_cli.m_statusCode >= 400)
        fail(std::make_exception_ptr(EHttpException(m_cli.m_statusCode, m_cli.m_reasonPhrase)));
    else if (m_cli.m_maxSize > 0 && m_contentLength > m_cli.m_maxSize)
        failTooLarge();
    else if (m_contentLength == 0)
        finish();
}

void THttpCli::Transfer::writeBody(QByteArray data)
{
    // Bytes past Content-Length are dropped, so a server that sends more gets only the promised
    // length written.
    if (m_contentLength >= 0 && data.size() > m_contentLength - m_received)
        data.truncate(m_contentLength - m_received);
    // The piece that would cross the limit is refused whole. With a limit of 100 and 90 bytes
    // stored, a 20-byte piece fails the transfer and the stream keeps the 90.
    if (m_cli.m_maxSize > 0 && data.size() > m_cli.m_maxSize - m_received) {
        failTooLarge();
        return;
    }
    if (!data.isEmpty()) {
        // A short write counts as a stream failure; the EFileError is caught by guarded() and
        // rethrown from get().
        if (m_cli.m_stream->write(data) != data.size())
            throw EFileError(TranslateMsg(QStringLiteral("Cannot write the download from %1: %2"))
                                 .arg(m_where, m_cli.m_stream->errorString()));
        m_received += data.size();
        if (m_cli.m_progress)
            m_cli.m_progress(m_received);
    }
    // With a known length, the body ends as soon as it is complete, without waiting for the server
    // to close.
    if (m_contentLength >= 0 && m_received == m_contentLength)
        finish();
}

void THttpCli::Transfer::failTooLarge()
{
    fail(TranslateMsg(QStringLiteral("The download from %1 is larger than %2 bytes."))
             .arg(m_where, QString::number(m_cli.m_maxSize)));
}

void THttpCli::Transfer::onClosed()
{
    onReadyRead(); // whatever came with the close
    if (m_done)
        return;
    // A close before the header's end, or before Content-Length bytes have come, is a failure.
    // Without a Content-Length, the close is the body's normal end.
    if (!m_headerDone)
        fail(m_header.isEmpty()
                 ? TranslateMsg(QStringLiteral("The server %1 closed the connection without answering")).arg(m_where)
                 : TranslateMsg(QStringLiteral("The server %1 closed the connection within the header")).arg(m_where));
    else if (m_contentLength >= 0 && m_received < m_contentLength)
        fail(TranslateMsg(QStringLiteral("The server %1 closed the connection after %2 of %3 bytes"))
                 .arg(m_where)
                 .arg(m_received)
                 .arg(m_contentLength));
    else
        finish();
}

void THttpCli::Transfer::onSocketError(QAbstractSocket::SocketError e)
{
    // A remote close reported as an error is handled as a close, so a body without Content-Length
    // still ends well. guarded() keeps a following disconnected signal from handling it twice.
    if (e == QAbstractSocket::RemoteHostClosedError)
        onClosed();
    else if (m_connected)
        fail(TranslateMsg(QStringLiteral("The connection to %1 failed: %2")).arg(m_where, m_socket.errorString()));
    else
        fail(TranslateMsg(QStringLiteral("Cannot connect to %1: %2")).arg(m_where, m_socket.errorString()));
}

void THttpCli::checkIdle() const
{
    // Called by get(), setUrl() and setReceiveStream(), so nothing a running transfer depends on
    // can change under it.
    if (m_busy)
        throw TException(QStringLiteral("The HTTP client is busy with another download."));
}

void THttpCli::setUrl(const QString &url)
{
    checkIdle();
    m_url = url;
}

void THttpCli::setReceiveStream(QIODevice *stream)
{
    checkIdle();
    m_stream = stream;
}

QByteArray THttpCli::requestFor(const QUrl &url)
{
    // Only the http scheme with a host is accepted, so an https address is refused too.
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        throw EHttpException(NetworkFailure,
                             TranslateMsg(QStringLiteral("Not an http:// address: \"%1\"")).arg(url.toString()));

    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = hostText(url).toLatin1();
    // Port 80, whether stated or not, is left out of the Host header.
    if (url.port(80) != 80)
        host += ':' + QByteArray::number(url.port());

    return "GET " + path + " HTTP/1.0\r\n"
           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible)\r\n"
           "Host: " + host + "\r\n"
           "\r\n";
}

void THttpCli::get()
{
    checkIdle();
    if (!m_stream)
        throw TException(QStringLiteral("The HTTP client has no receiving stream."));
    // Reset before anything can fail, so a refused address or a failed connection leaves 0 and
    // empty.
    m_statusCode = 0;
    m_reasonPhrase.clear();
    const QUrl url(m_url);
    const QByteArray request = requestFor(url);

    Transfer transfer(*this, url, request);
    // Declared after the transfer, this guard is destroyed first on every way out, rethrow
    // included. m_transfer is therefore cleared before the Transfer it points to is destroyed, and
    // busy is reset.
    struct Running
    {
        THttpCli &cli;
        ~Running()
        {
            cli.m_transfer = nullptr;
            cli.m_busy = false;
        }
    } running{*this};
    m_busy = true;
    m_transfer = &transfer;
    transfer.run();
    if (transfer.error())
        std::rethrow_exception(transfer.error());
}

void THttpCli::abort()
{
    // m_transfer is set only while get() is running. cancel() makes that get() throw an
    // EHttpException with code 404.
    if (m_transfer)
        m_transfer->cancel();
}
