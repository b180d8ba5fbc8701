#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <memory>

// An HTTP server on 127.0.0.1 for tests. It records every byte that each
// connection sends and, once a request's header is complete, answers with
// the bytes scripted for its path (a bare 404 for any other path): all at
// once, trickling, or followed by a body too large to keep in memory. Given a
// certificate and its key (PEM), it serves HTTPS instead.
class THttpTestServer
{
public:
    struct Reply
    {
        QByteArray bytes;  // written as they are
        bool close = true; // false: stay connected and silent afterwards
        qint64 filler = 0; // this many more bytes ('x') after `bytes`, made as the socket drains
        int trickleMs = 0; // > 0: one byte at a time, one every trickleMs
    };

    explicit THttpTestServer(const QByteArray &certificatePem = {}, const QByteArray &keyPem = {});
    THttpTestServer(const THttpTestServer &) = delete;
    THttpTestServer &operator=(const THttpTestServer &) = delete;

    // "http://127.0.0.1:<port>" ("https://" with a certificate)
    QString url() const;
    void setReply(const QByteArray &path, const Reply &reply);
    void setFile(const QByteArray &path, const QByteArray &body);

    // What each connection sent, in the order they came.
    QList<QByteArray> requests;
    // The paths asked for, in order.
    QList<QByteArray> paths;

    // A full 200 answer with Content-Length.
    static QByteArray ok(const QByteArray &body);
    // A 200 header announcing `length` bytes (none when negative).
    static QByteArray okHeader(qint64 length);
    // A port on 127.0.0.1 on which nothing listens.
    static quint16 closedPort();

private:
    void serve(QTcpSocket *socket, qsizetype index);
    static void trickle(QTcpSocket *socket, const Reply &reply, qsizetype sent);
    static void fill(QTcpSocket *socket, const Reply &reply);

    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Reply> m_replies;
};
