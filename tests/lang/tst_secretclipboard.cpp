#include "secretclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

class TstSecretClipboard : public QObject
{
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }
    void hint_data();
    void hint();
    void clearsOnlyItsOwnSecret_data();
    void clearsOnlyItsOwnSecret();
};

void TstSecretClipboard::hint_data()
{
    QTest::addColumn<bool>("secret");
    QTest::newRow("plain text") << false;
    QTest::newRow("secret") << true;
}

// Clipboard managers are told to keep no copy of a secret; a plain text has
// no such hint and is never cleared.
void TstSecretClipboard::hint()
{
    QFETCH(bool, secret);
    TSecretClipboard copier;
    copier.setClearDelay(20);
    QSignalSpy looked(&copier, &TSecretClipboard::looked);
    copier.copy(u"kelsprint"_qs, secret);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), u"kelsprint"_qs);
    QCOMPARE(mime->data(u"x-kde-passwordManagerHint"_qs), secret ? QByteArray("secret") : QByteArray());
    QCOMPARE(looked.wait(200), secret);
    QCOMPARE(QGuiApplication::clipboard()->text(), secret ? QString() : u"kelsprint"_qs);
}

// What is on the clipboard when the delay has passed; only the secret as it
// was copied is cleared.
void TstSecretClipboard::clearsOnlyItsOwnSecret_data()
{
    QTest::addColumn<QString>("since"); // copied after the secret
    QTest::addColumn<bool>("cleared");
    QTest::newRow("nothing since") << QString() << true;
    QTest::newRow("another text") << u"other"_qs << false;
    QTest::newRow("the same text, without the hint") << u"pw"_qs << false;
    QTest::newRow("another secret of its own") << u"secret:pw2"_qs << true;
}

void TstSecretClipboard::clearsOnlyItsOwnSecret()
{
    QFETCH(QString, since);
    QFETCH(bool, cleared);
    TSecretClipboard copier;
    copier.setClearDelay(20);
    QSignalSpy looked(&copier, &TSecretClipboard::looked);
    copier.copy(u"pw"_qs, true);
    if (since.startsWith(u"secret:"_qs))
        copier.copy(since.mid(7), true);
    else if (!since.isEmpty())
        QGuiApplication::clipboard()->setText(since);
    QVERIFY(looked.wait());
    QCOMPARE(looked.size(), 1);
    QCOMPARE(looked.first().first().toBool(), cleared);
    QCOMPARE(QGuiApplication::clipboard()->text(), cleared ? QString() : since);
}

QTEST_MAIN(TstSecretClipboard)
#include "tst_secretclipboard.moc"
