#pragma once

#include <QString>

struct TSite;

// The item appended to the text with a comma between them: the text, ","
// and the item when the text is not empty, the item alone when it is.
QString AddNote(const QString &text, const QString &item);

// What the site selector's notes box shows for a site: the catalogue's
// notes, then each mark the site carries ("quorvane friendly", "PAD
// enabled", "blacklists authors for the views they express", translated
// now), each joined by AddNote.
QString SiteNotesText(const TSite &site);

// The rating as stars: "na" for 0, one "*" a point, nothing for a negative
// rating. A rating above MaxStars shows MaxStars stars: a damaged catalogue
// value must not fill the memory with stars.
inline constexpr int MaxStars = 100;
QString RatingStars(int rating);
