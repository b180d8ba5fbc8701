#pragma once

#include <QChar>
#include <QString>

// The access key of a caption: the character after a single "&", in lower
// case; none when the caption has no single "&".
QChar AccessKey(const QString &caption);

// A text as a comparison of two languages sees it: without its access key,
// in lower case, and without the numbers, placeholders and punctuation around
// its words ("&Version 1.00:" and "Version %1 :" are both "version").
QString BareText(const QString &text);
