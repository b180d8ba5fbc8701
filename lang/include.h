#pragma once

// The text functions the whole program shares. AppDir and TranslateMsg live
// in the core (the data store needs them too) and are offered here as well.
#include "appdir.h"
#include "fields.h"
#include "translatemsg.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The file name of a path without its folder and without its extension:
// "/" and "\" both separate folders, and a drive colon ends the folder part
// too. A name without a point comes back whole.
QString FileNameNoExt(const QString &fileName);

// Opens url in the user's browser. With ask set, the user is asked first and
// anything but Yes gives false. A browser that cannot be started is reported
// in a box and gives false. parent is the window the boxes belong to.
bool LaunchUrl(const QString &url, bool ask, QObject *parent = nullptr);

// A tool tip that shows text as typed. Qt renders a tool tip that looks like
// HTML as HTML; such a text comes back escaped inside a paragraph that keeps
// its line breaks, any other text unchanged.
QString PlainToolTip(const QString &text);

// The captions, each with an access key ("&" before the character Alt
// reaches it by) unique among them and the keys already in used: a
// caption's own key where nothing before took it, else the first free
// letter that starts a word, else its first free letter or digit. A caption
// left no free character, or one that reads as markup, has none. used gains
// the keys given, in lower case.
QStringList WithAccessKeys(const QStringList &captions, QSet<QChar> &used);
