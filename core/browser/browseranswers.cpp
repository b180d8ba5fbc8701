/*
 * Decides per host what to do about untrusted certificates from answers kept for the run, and
 * builds the status bar's download texts from translated sentences, falling back to older
 * translated pieces.
 */
#include "browseranswers.h"

#include "translatemsg.h"

#include <QDir>

// Hosts match in lower case. An unknown host gives Ask, or Refuse when not overridable; a stored
// no gives Refused whatever overridable says; a stored yes still gives Refuse when the certificate
// cannot be overridden.
TCertificateAnswers::Step TCertificateAnswers::step(const QString &host, bool overridable) const
{
    const auto known = m_answers.constFind(host.toLower());
    if (known == m_answers.constEnd())
        return overridable ? Step::Ask : Step::Refuse;
    if (!*known)
        return Step::Refused;
    return overridable ? Step::Accept : Step::Refuse;
}

void TCertificateAnswers::remember(const QString &host, bool proceed)
{
    m_answers.insert(host.toLower(), proceed);
}

void TCertificateAnswers::forget(const QString &host)
{
    m_answers.remove(host.toLower());
}

QString DownloadingText(const QString &name, qint64 received, qint64 total)
{
    // Whole percent: 512 of 2048 bytes gives 25; a total of zero or less means the size is
    // unknown, and the byte count is shown instead.
    const QString done = total > 0 ? TranslateMsg(QStringLiteral("%1%")).arg(received * 100 / total)
                                   : TranslateSentence(QStringLiteral("%1 bytes"), [] {
                                         return QStringLiteral("%1 ") + TranslateMsg(QStringLiteral("bytes"));
                                     }).arg(received);
    return TranslateSentence(QStringLiteral("Downloading %1: %2"), [] {
               return TranslateMsg(QStringLiteral("Downloading")) + QStringLiteral(" %1: %2");
           }).arg(name, done);
}

QString DownloadEndText(TDownloadEnd end, const QString &path, const QString &reason)
{
    switch (end) {
    case TDownloadEnd::Completed:
        return TranslateSentence(QStringLiteral("Download complete: %1"), [] {
                   return TranslateMsg(QStringLiteral("Download complete")) + QStringLiteral(": %1");
               }).arg(QDir::toNativeSeparators(path));
    case TDownloadEnd::Interrupted:
        return TranslateSentence(QStringLiteral("Download failed: %1"), [] {
                   return TranslateMsg(QStringLiteral("Download failed")) + QStringLiteral(": %1");
               }).arg(reason);
    // A cancelled download leaves the text empty.
    case TDownloadEnd::Cancelled:
        break;
    }
    return {};
}
