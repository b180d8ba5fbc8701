/*
 * Runs a scripted HTTP or HTTPS server on the loopback address for tests. Each accepted connection
 * gets its own slot in requests, and its readyRead handler appends the incoming bytes there. The
 * first time the slot holds the blank line that ends a header, serve takes the path from the
 * request line and writes the reply scripted for it. A reply goes out whole, one byte per timer
 * tick through trickle, or as its bytes followed by generated filler through fill, which writes
 * the next piece only after the socket has drained the last one.
 */
#include "httptestserver.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <stdexcept>

THttpTestServer::THttpTestServer(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    // An empty certificate selects plain HTTP; otherwise the key is read as an RSA key in PEM
    // form.
    if (certificatePem.isEmpty()) {
        m_server = std::make_unique<QTcpServer>();
    } else {
        auto tls = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(certificatePem, QSsl::Pem));
        config.setPrivateKey(QSslKey(keyPem, QSsl::Rsa, QSsl::Pem));
        // The server asks clients for no certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(config);
        m_server = std::move(tls);
    }
    if (!m_server->listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    // Announced once a connection is ready for reading: for HTTPS, after the handshake.
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // The slot's index is captured rather than a reference, because later connections
            // append to requests and may move its storage.
            const qsizetype index = requests.size();
            requests.append(QByteArray());
            const auto read = [this, socket, index] {
                // Checking both before and after the append makes serve run once per connection,
                // on the read that completes the header; any later bytes are only recorded.
                const bool answered = requests[index].contains("\r\n\r\n");
                requests[index] += socket->readAll();
                if (!answered && requests[index].contains("\r\n\r\n"))
                    serve(socket, index);
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, read);
            // What came with the end of the handshake is there already.
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
}

void THttpTestServer::serve(QTcpSocket *socket, qsizetype index)
{
    // For "GET /a HTTP/1.0", splitting the request line on spaces gives GET, /a and HTTP/1.0, so
    // the path is "/a"; a line with no space gives an empty path.
    const QByteArray line = requests[index].left(requests[index].indexOf("\r\n"));
    const QByteArray path = line.split(' ').value(1);
    paths.append(path);
    // Any unscripted path gets a bare 404, and the connection closes.
    const Reply reply = m_replies.value(path, Reply{"HTTP/1.0 404 Not Found\r\n\r\n", true});
    if (reply.trickleMs > 0)
        trickle(socket, reply, 0);
    else if (reply.filler > 0)
        fill(socket, reply);
    else if (socket->write(reply.bytes) >= 0 && reply.close)
        socket->disconnectFromHost();
}

void THttpTestServer::trickle(QTcpSocket *socket, const Reply &reply, qsizetype sent)
{
    if (sent == reply.bytes.size()) {
        if (reply.close)
            socket->disconnectFromHost();
        return;
    }
    socket->write(reply.bytes.mid(sent, 1));
    // The reply is captured by value because the caller's copy is gone when the timer fires; with
    // the socket as context, pending steps are dropped if the socket is destroyed.
    QTimer::singleShot(reply.trickleMs, socket, [socket, reply, sent] { trickle(socket, reply, sent + 1); });
}

void THttpTestServer::fill(QTcpSocket *socket, const Reply &reply)
{
    // Writes the filler a piece at a time, whenever the last piece has gone.
    auto left = std::make_shared<qint64>(reply.filler);
    const auto more = [socket, left, close = reply.close] {
        // Waiting for bytesToWrite to reach zero keeps at most one 256 KiB piece buffered, so a
        // large filler never sits in memory at once.
        if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (*left == 0) {
            if (close)
                socket->disconnectFromHost();
            *left = -1;
            return;
        }
        if (*left > 0) {
            const qint64 n = std::min<qint64>(*left, 256 * 1024);
            *left -= n;
            socket->write(QByteArray(n, 'x'));
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    // Without header bytes nothing would emit bytesWritten, so the first piece is started by hand.
    if (reply.bytes.isEmpty())
        more();
    else
        socket->write(reply.bytes);
}

QString THttpTestServer::url() const
{
    const bool tls = qobject_cast<QSslServer *>(m_server.get());
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? u"https" : u"http").arg(m_server->serverPort());
}

void THttpTestServer::setReply(const QByteArray &path, const Reply &reply)
{
    m_replies.insert(path, reply);
}

void THttpTestServer::setFile(const QByteArray &path, const QByteArray &body)
{
    setReply(path, {ok(body), true});
}

QByteArray THttpTestServer::ok(const QByteArray &body)
{
    return okHeader(body.size()) + body;
}

QByteArray THttpTestServer::okHeader(qint64 length)
{
    // okHeader(5) gives "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n"; a negative length leaves
    // out the length line.
    return "HTTP/1.0 200 OK\r\n" + (length < 0 ? QByteArray() : "Content-Length: " + QByteArray::number(length) + "\r\n")
           + "\r\n";
}

quint16 THttpTestServer::closedPort()
{
    // The probe's port becomes free again when the probe is destroyed on return.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    return probe.serverPort();
}
