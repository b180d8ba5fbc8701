#include "appdir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString g_appDir;
QString g_shareDir;

QString withSlash(const QString &dir)
{
    QString d = QDir::fromNativeSeparators(QDir(dir).absolutePath());
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}

const QString DataFolderName = QStringLiteral("quorvane-submit");

// Whether this process may write into the folder as its writes would find it:
// the effective credentials count, as for the writes themselves (plain
// access() would ask with the real ones).
bool writableFolder(const QString &dir)
{
#ifdef Q_OS_UNIX
    return ::faccessat(AT_FDCWD, QFile::encodeName(dir).constData(), W_OK, AT_EACCESS) == 0;
#else
    return QFileInfo(dir).isWritable();
#endif
}

} // namespace

QString AppDir()
{
    return g_appDir;
}

void SetAppDir(const QString &dir)
{
    g_appDir = withSlash(dir);
}

QString ShareDir()
{
    return g_shareDir.isEmpty() ? g_appDir : g_shareDir;
}

void SetShareDir(const QString &dir)
{
    g_shareDir = dir.isEmpty() ? QString() : withSlash(dir);
}

TAppFolders AppFolders(const QString &programDir, const QString &dataDirOption)
{
    TAppFolders f;
    const QString program = withSlash(programDir);
    // QS_SHARE_FROM_BIN, from the build's install folders, leads from bin/
    // to the shipped files ("../share/quorvane-submit"); cleanPath folds the
    // ".." away without looking at links.
    const QString share = QDir::cleanPath(program + QStringLiteral(QS_SHARE_FROM_BIN));
    const bool shareBeside = QFileInfo(share).isDir();
    f.installed = shareBeside || !writableFolder(program);
    f.share = shareBeside ? withSlash(share) : program;
    if (!dataDirOption.isEmpty())
        f.data = withSlash(dataDirOption);
    else if (f.installed)
        f.data = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + DataFolderName);
    else
        f.data = program;
    if (f.installed || !dataDirOption.isEmpty())
        f.tables = f.data;
    return f;
}
