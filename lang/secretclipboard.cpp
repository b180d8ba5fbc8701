#include "secretclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The hint KDE's clipboard manager (and others following it) honours.
const QString PasswordHintFormat = QStringLiteral("x-kde-passwordManagerHint");
const QByteArray PasswordHintSecret = QByteArrayLiteral("secret");

} // namespace

TSecretClipboard::TSecretClipboard(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(ClearDelay);
    connect(&m_timer, &QTimer::timeout, this, &TSecretClipboard::clearIfStillOurs);
}

void TSecretClipboard::copy(const QString &text, bool secret)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    if (secret) {
        mime->setData(PasswordHintFormat, PasswordHintSecret);
        m_secret = text;
        m_timer.start();
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TSecretClipboard::clearIfStillOurs()
{
    // Ours is the secret with its hint: the same text copied elsewhere has none.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard->mimeData();
    const bool ours = mime && mime->data(PasswordHintFormat) == PasswordHintSecret && mime->text() == m_secret;
    if (ours)
        clipboard->clear();
    m_secret.clear();
    emit looked(ours);
}
