#include "httptestserver.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <stdexcept>

THttpTestServer::THttpTestServer()
{
    if (!m_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            const qsizetype index = requests.size();
            requests.append(QByteArray());
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index] {
                const bool answered = requests[index].contains("\r\n\r\n");
                requests[index] += socket->readAll();
                if (!answered && requests[index].contains("\r\n\r\n"))
                    serve(socket, index);
            });
        }
    });
}

void THttpTestServer::serve(QTcpSocket *socket, qsizetype index)
{
    const QByteArray line = requests[index].left(requests[index].indexOf("\r\n"));
    const QByteArray path = line.split(' ').value(1);
    paths.append(path);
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
    QTimer::singleShot(reply.trickleMs, socket, [socket, reply, sent] { trickle(socket, reply, sent + 1); });
}

void THttpTestServer::fill(QTcpSocket *socket, const Reply &reply)
{
    // Writes the filler a piece at a time, whenever the last piece has gone.
    auto left = std::make_shared<qint64>(reply.filler);
    const auto more = [socket, left, close = reply.close] {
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
    if (reply.bytes.isEmpty())
        more();
    else
        socket->write(reply.bytes);
}

QString THttpTestServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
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
    return "HTTP/1.0 200 OK\r\n" + (length < 0 ? QByteArray() : "Content-Length: " + QByteArray::number(length) + "\r\n")
           + "\r\n";
}

quint16 THttpTestServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    return probe.serverPort();
}
