// Answers of an HTTP server through the HTTP client: the input is the whole
// answer (status line, headers, body), sent by a server on 127.0.0.1 that
// closes the connection after it, wherever the answer stops. The client never
// stores more of the body than it received nor more than its limit, the body
// of an error status not at all, and it reports what it stored.
#include "fuzzsupport.h"
#include "fuzztarget.h"

#include "httpcli.h"
#include "httptestserver.h"

#include <QBuffer>

namespace {

// The body limit of the client, smaller than some answers' bodies.
constexpr qint64 Limit = 4096;
constexpr int ConnectionsPerServer = 1000;

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    FuzzCoreApplication(argc, argv);
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray answer = FuzzBytes(data, size);
    THttpTestServer &server = FuzzServer(ConnectionsPerServer);
    server.setReply("/file", THttpTestServer::Reply{answer, true});

    QBuffer body;
    body.open(QIODevice::WriteOnly);
    THttpCli http;
    http.setUrl(server.url() + QStringLiteral("/file"));
    http.setReceiveStream(&body);
    http.setMaxSize(Limit);
    // Every input ends with the close: no time-out should ever come into it.
    http.setIdleTimeout(10000);
    qint64 reported = 0;
    http.setProgress([&reported](qint64 bytes) {
        FUZZ_CHECK(bytes > reported);
        reported = bytes;
    });
    std::optional<EHttpException> failure;
    try {
        http.get();
    } catch (const EHttpException &e) {
        failure = e;
    }

    const QByteArray &stored = body.data();
    FUZZ_CHECK(reported == stored.size());
    FUZZ_CHECK(stored.size() <= Limit);
    FUZZ_CHECK(stored.size() <= answer.size());
    // The body is part of the answer, as it came.
    FUZZ_CHECK(answer.contains(stored));
    FUZZ_CHECK(http.statusCode() >= 0 && http.statusCode() <= 999);
    // An error status fails (with its own code, or with that of a broken
    // header that came with it) and keeps the body out.
    if (http.statusCode() >= 400) {
        FUZZ_CHECK(failure);
        FUZZ_CHECK(stored.isEmpty());
    }
    // Without a status line there is no answer to take a body from.
    if (http.statusCode() == 0) {
        FUZZ_CHECK(failure);
        FUZZ_CHECK(stored.isEmpty());
    }
    FUZZ_CHECK(!http.busy());
}
