/*
 * Registers itself as the handler for http addresses while it lives, and records each address that
 * is passed to open.
 */
#include "urlcatcher.h"

#include <QDesktopServices>

TUrlCatcher::TUrlCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

TUrlCatcher::~TUrlCatcher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TUrlCatcher::open(const QUrl &url)
{
    opened << url;
}
