#pragma once

#include <QString>

// A file the build places beside the program (a language file, the help).
inline QString ShippedFile(const QString &name)
{
    return qEnvironmentVariable("QS_APP_DIR") + u'/' + name;
}
