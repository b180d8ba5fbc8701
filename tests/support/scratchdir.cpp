/*
 * Makes a temporary folder both the current directory and AppDir while the object lives, then
 * restores both. It also writes and reads test files inside that folder.
 */
#include "scratchdir.h"

#include "appdir.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

TScratchDir::TScratchDir()
    : m_oldCwd(QDir::currentPath())
    , m_oldAppDir(AppDir())
{
    // Only the old paths have been saved so far, so failing here leaves the current directory and
    // AppDir unchanged.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    SetAppDir(m_dir.path());
    QDir::setCurrent(m_dir.path());
}

TScratchDir::~TScratchDir()
{
    QDir::setCurrent(m_oldCwd);
    SetAppDir(m_oldAppDir);
}

QString TScratchDir::path() const
{
    return m_dir.path();
}

QString TScratchDir::file(const QString &name) const
{
    return m_dir.filePath(name);
}

void TScratchDir::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QByteArray TScratchDir::read(const QString &name) const
{
    QFile f(file(name));
    // A missing or unreadable file reads as empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
