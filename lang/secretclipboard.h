#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Copies texts to the system clipboard, secrets among them (passwords): a
// secret carries the hint that tells clipboard managers to keep no copy of
// it, and leaves the clipboard again after the clearing delay unless
// something else was copied since.
class TSecretClipboard final : public QObject
{
    Q_OBJECT

public:
    // How long a secret stays on the clipboard.
    static constexpr int ClearDelay = 30000;

    explicit TSecretClipboard(QObject *parent = nullptr);

    void copy(const QString &text, bool secret);
    // Tests shorten the delay.
    void setClearDelay(int milliseconds) { m_timer.setInterval(milliseconds); }

signals:
    // The delay after a secret has passed and the clipboard has been looked
    // at: cleared tells whether the secret was still there and is gone.
    void looked(bool cleared);

private:
    void clearIfStillOurs();

    QTimer m_timer;
    QString m_secret;
};
