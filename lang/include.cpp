#include "include.h"

#include "dialogs.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QTextDocument>
#include <QUrl>
#include <functional>

QString FileNameNoExt(const QString &fileName)
{
    qsizetype start = fileName.size();
    while (start > 0) {
        const QChar c = fileName[start - 1];
        if (c == u'/' || c == u'\\' || c == u':')
            break;
        --start;
    }
    const QString name = fileName.mid(start);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

bool LaunchUrl(const QString &url, bool ask, QObject *parent)
{
    if (ask && !Dialogs().question(QGuiApplication::applicationDisplayName(),
                                   TranslateMsg(QStringLiteral("Connect to the Internet now?")), parent))
        return false;
    if (QDesktopServices::openUrl(QUrl::fromUserInput(url)))
        return true;
    Dialogs().message(TranslateMsg(QStringLiteral("Launch Error")),
                      TranslateMsg(QStringLiteral("Could not start your Internet browser")),
                      TDialogs::Icon::None, parent);
    return false;
}

QString PlainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

namespace {

// The position of the character a caption's "&" marks, or -1; "&&" stands
// for the "&" itself.
qsizetype accessKeyAt(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return i + 1;
        ++i;
    }
    return -1;
}

} // namespace

QStringList WithAccessKeys(const QStringList &captions, QSet<QChar> &used)
{
    QStringList out = captions;
    // A caption's own key stays where nothing before took it.
    QList<bool> keyed(out.size(), false);
    for (qsizetype n = 0; n < out.size(); ++n) {
        const qsizetype at = accessKeyAt(out[n]);
        if (at < 0)
            continue;
        const QChar key = out[n][at].toLower();
        if (key.isLetterOrNumber() && !used.contains(key)) {
            used.insert(key);
            keyed[n] = true;
        } else {
            out[n].remove(at - 1, 1);
        }
    }
    // The others share the free characters so that as many as can get one:
    // each takes a free word start first, then another free letter or digit;
    // one that finds all its characters taken moves another along to a
    // character of its own (augmenting paths of a bipartite matching).
    QList<QList<qsizetype>> candidates(out.size());
    for (qsizetype n = 0; n < out.size(); ++n) {
        // A caption that reads as markup is shown as typed: it gets no key.
        if (keyed[n] || Qt::mightBeRichText(out[n]))
            continue;
        QList<qsizetype> later;
        QSet<QChar> seen;
        for (qsizetype i = 0; i < out[n].size(); ++i) {
            if (out[n][i] == u'&') {
                ++i;
                continue;
            }
            const QChar key = out[n][i].toLower();
            if (!key.isLetterOrNumber() || used.contains(key) || seen.contains(key))
                continue;
            seen.insert(key);
            if (i == 0 || !out[n][i - 1].isLetterOrNumber())
                candidates[n] << i;
            else
                later << i;
        }
        candidates[n] += later;
    }
    QHash<QChar, qsizetype> owner;
    QHash<qsizetype, qsizetype> chosen;
    const std::function<bool(qsizetype, QSet<QChar> &)> take = [&](qsizetype n, QSet<QChar> &visited) {
        for (qsizetype i : std::as_const(candidates[n])) {
            const QChar key = out[n][i].toLower();
            if (!visited.contains(key) && !owner.contains(key)) {
                owner.insert(key, n);
                chosen.insert(n, i);
                return true;
            }
        }
        for (qsizetype i : std::as_const(candidates[n])) {
            const QChar key = out[n][i].toLower();
            if (visited.contains(key))
                continue;
            visited.insert(key);
            const auto holder = owner.constFind(key);
            if (holder == owner.constEnd() || take(*holder, visited)) {
                owner.insert(key, n);
                chosen.insert(n, i);
                return true;
            }
        }
        return false;
    };
    for (qsizetype n = 0; n < out.size(); ++n) {
        QSet<QChar> visited;
        if (!keyed[n])
            take(n, visited);
    }
    for (auto it = chosen.constBegin(); it != chosen.constEnd(); ++it) {
        used.insert(out[it.key()][it.value()].toLower());
        out[it.key()].insert(it.value(), u'&');
    }
    return out;
}
