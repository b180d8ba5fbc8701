/*
 * Routes program-built texts through one registered lookup, bypassed when there are no settings or
 * the language is English.
 */
#include "translatemsg.h"

#include "config.h"

namespace {
std::function<QString(const QString &)> g_lookup;
}

QString TranslateMsg(const QString &text)
{
    if (!AppConfig || AppConfig->Language == QLatin1String("English") || !g_lookup)
        return text;
    return g_lookup(text);
}

QString TranslateSentence(const QString &sentence, const std::function<QString()> &pieces)
{
    // A lookup that hands the sentence back unchanged counts as having no text for it.
    const QString own = TranslateMsg(sentence);
    return own == sentence && pieces ? pieces() : own;
}

void SetMessageLookup(std::function<QString(const QString &)> lookup)
{
    g_lookup = std::move(lookup);
}
