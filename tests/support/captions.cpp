/*
 * Reads captions as a comparison needs them: either the letter after a lone ampersand, or the text
 * without access-key marks, letter case or the non-letters at either end.
 */
#include "captions.h"

QChar AccessKey(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toLower();
        // Skips the second ampersand of a literal "&&", so "&&x" yields no key.
        ++i;
    }
    return {};
}

QString BareText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    qsizetype first = 0;
    qsizetype last = t.size();
    while (first < last && !t[first].isLetter())
        ++first;
    while (last > first && !t[last - 1].isLetter())
        --last;
    return t.mid(first, last - first).toLower();
}
