#pragma once

#include <QHash>
#include <QString>

// What the browser does with a certificate the engine does not trust: the
// user decides once per site for the run; a certificate that cannot be
// overridden is refused without asking. Refused: the user went back from
// this site before (a page says so and offers to ask again).
class TCertificateAnswers
{
public:
    enum class Step { Accept, Refuse, Refused, Ask };

    // The step for a certificate of host; Ask the first time for an
    // overridable one.
    Step step(const QString &host, bool overridable) const;
    // The user's answer for host, kept for the rest of the run.
    void remember(const QString &host, bool proceed);
    // Asks about host again next time.
    void forget(const QString &host);

private:
    QHash<QString, bool> m_answers; // by host, lower case
};

// The status bar's texts for a download of the browser.
// While it runs: "Downloading <name>: <n>%", or the bytes received when the
// size is not known.
QString DownloadingText(const QString &name, qint64 received, qint64 total);

enum class TDownloadEnd { Completed, Interrupted, Cancelled };

// When it has ended: "Download complete: <path>" (the path as the system
// writes it), "Download failed: <reason>", or nothing once cancelled.
QString DownloadEndText(TDownloadEnd end, const QString &path, const QString &reason);
