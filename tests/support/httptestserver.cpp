#include "httptestserver.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <stdexcept>

THttpTestServer::THttpTestServer(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    if (certificatePem.isEmpty()) {
        m_server = std::make_unique<QTcpServer>();
    } else {
        auto tls = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(certificatePem, QSsl::Pem));
        config.setPrivateKey(QSslKey(keyPem, QSsl::Rsa, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(config);
        m_server = std::move(tls);
    }
    if (!m_server->listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    // Announced once a connection is ready for reading: for HTTPS, after the handshake.
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            const qsizetype index = requests.size();
            requests.append(QByteArray());
            const auto read = [this, socket, index] {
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
    const QByteArray line = requests[index].left(requests[index].indexOf("\r\n"));
    const QByteArray path = line.split(' ').value(1);
    paths.append(path);
    const Reply reply = m_replies.value(path, Reply{"HTTP/1.0 404 Not Found\r\n\r\n", true});
    socket->write(reply.bytes);
    if (reply.close)
        socket->disconnectFromHost();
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
    return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

quint16 THttpTestServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    return probe.serverPort();
}
