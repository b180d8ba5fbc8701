/*
 * Builds the notes text a site shows, its catalogue notes followed by each translated mark joined
 * with commas, and renders a rating as a row of stars.
 */
#include "sitenotes.h"

#include "dm.h"
#include "translatemsg.h"

QString AddNote(const QString &text, const QString &item)
{
    return text.isEmpty() ? item : text + u',' + item;
}

QString SiteNotesText(const TSite &site)
{
    QString text = site.Notes;
    if (site.QuorvaneFriendly)
        text = AddNote(text, TranslateMsg(QStringLiteral("quorvane friendly")));
    if (site.Pad)
        text = AddNote(text, TranslateMsg(QStringLiteral("PAD enabled")));
    if (site.AntiFreeSpeech)
        text = AddNote(text, TranslateMsg(QStringLiteral("blacklists authors for the views they express")));
    return text;
}

QString RatingStars(int rating)
{
    if (rating == 0)
        return QStringLiteral("na");
    // qBound makes a negative rating give an empty string and caps large ones, e.g. 3 gives "***"
    // and 250 gives MaxStars stars.
    return QString(qBound(0, rating, MaxStars), u'*');
}
