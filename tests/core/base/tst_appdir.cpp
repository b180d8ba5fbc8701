/*
 * Tests how AppFolders picks the share, data and tables folders from the program's folder, a
 * --data-dir option and the environment, and how ShareDir follows AppDir. Each folder case builds
 * a scratch tree and moves the working folder into it. TEnvironment points HOME and XDG_DATA_HOME
 * into the same tree. Scope guards and TEnvironment undo these changes when the case ends, so
 * cases do not leak into each other.
 */
#include "appdir.h"
#include "permissions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets an environment variable (or removes it, for a null value) while the
// object lives.
class TEnvironment
{
public:
    // The old value and whether it was set are read before anything changes, so the destructor can
    // tell an unset variable from an empty one.
    TEnvironment(const char *name, const QString &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~TEnvironment()
    {
        // Puts back exactly what was there: the old value, or no variable at all.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly after another change.
    TEnvironment(const TEnvironment &) = delete;
    TEnvironment &operator=(const TEnvironment &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace

class TstAppDir : public QObject
{
    Q_OBJECT

private slots:
    void folders_data();
    void folders();
    void unwritableProgramFolderKeepsDataApart();
    void shareDirFollowsAppDirUntilSetApart();
};

// Paths in the rows are relative to a scratch folder holding prefix/bin (the
// program's folder), home/ and work/ (the working folder); "-" is empty.
void TstAppDir::folders_data()
{
    QTest::addColumn<bool>("shareBeside"); // prefix/share/quorvane-submit exists
    QTest::addColumn<QString>("xdgDataHome"); // null: not set
    QTest::addColumn<QString>("option"); // --data-dir
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("tables");

    const QString bin = QStringLiteral("prefix/bin/");
    const QString share = QStringLiteral("prefix/share/quorvane-submit/");
    // Not installed: share and data are the program's own folder and tables is empty.
    QTest::newRow("in place") << false << u"xdg"_qs << QString() << false << bin << bin << u"-"_qs;
    // A relative --data-dir is resolved against the working folder work/.
    QTest::newRow("in place, --data-dir") << false << u"xdg"_qs << u"profile"_qs << false << bin
                                          << u"work/profile/"_qs << u"work/profile/"_qs;
    // Installed: data goes below XDG_DATA_HOME in a folder named after the program.
    QTest::newRow("installed") << true << u"xdg"_qs << QString() << true << share << u"xdg/quorvane-submit/"_qs
                               << u"xdg/quorvane-submit/"_qs;
    // With XDG_DATA_HOME unset, data falls back to HOME/.local/share.
    QTest::newRow("installed, no XDG_DATA_HOME") << true << QString() << QString() << true << share
                                                 << u"home/.local/share/quorvane-submit/"_qs
                                                 << u"home/.local/share/quorvane-submit/"_qs;
    // folders() replaces "ABS/" with the scratch root, so this option is an absolute path and is
    // used as given.
    QTest::newRow("installed, --data-dir") << true << u"xdg"_qs << u"ABS/profile"_qs << true << share
                                           << u"profile/"_qs << u"profile/"_qs;
    // "~" is not expanded, so it becomes a folder literally named "~" under work/.
    QTest::newRow("installed, --data-dir not expanded") << true << u"xdg"_qs << u"~/p"_qs << true << share
                                                        << u"work/~/p/"_qs << u"work/~/p/"_qs;
}

void TstAppDir::folders()
{
    QFETCH(bool, shareBeside);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, option);
    QFETCH(bool, installed);
    QFETCH(QString, share);
    QFETCH(QString, data);
    QFETCH(QString, tables);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = scratch.path() + u'/';
    QDir dir(root);
    QVERIFY(dir.mkpath(QStringLiteral("prefix/bin")) && dir.mkpath(QStringLiteral("work")));
    if (shareBeside)
        QVERIFY(dir.mkpath(QStringLiteral("prefix/share/quorvane-submit")));
    const QString oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root + QStringLiteral("work")));
    // Restores the working folder even when a QVERIFY below returns early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(oldCwd); });
    TEnvironment home("HOME", root + QStringLiteral("home"));
    // A null row value unsets the variable for this case.
    TEnvironment xdg("XDG_DATA_HOME", xdgDataHome.isNull() ? QString() : root + xdgDataHome);

    // The copy is what gets changed; only rows containing "ABS/" are affected.
    const TAppFolders f = AppFolders(root + QStringLiteral("prefix/bin"),
                                     QString(option).replace(QStringLiteral("ABS/"), root));
    QCOMPARE(f.installed, installed);
    QCOMPARE(f.share, root + share);
    QCOMPARE(f.data, root + data);
    QCOMPARE(f.tables, tables == u"-"_qs ? QString() : root + tables);
    // Nothing is made here.
    QVERIFY(!QFileInfo::exists(f.data) || f.data == f.share);
}

void TstAppDir::unwritableProgramFolderKeepsDataApart()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString program = scratch.filePath(QStringLiteral("opt"));
    QVERIFY(QDir().mkpath(program));
    // With the program folder read-only for its owner, AppFolders must treat the program as
    // installed and keep data elsewhere.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    // Write access comes back at scope end so the scratch folder can be removed.
    const auto writable = qScopeGuard([&] { QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    TEnvironment xdg("XDG_DATA_HOME", scratch.filePath(QStringLiteral("xdg")));
    TPermissionsHold hold;
    const TAppFolders f = AppFolders(program, QString());
    QVERIFY(f.installed);
    // No share folder exists beside the program, so share is the program folder itself with a
    // trailing slash.
    QCOMPARE(f.share, program + u'/');
    QCOMPARE(f.data, scratch.filePath(QStringLiteral("xdg/quorvane-submit/")));
    QCOMPARE(f.tables, f.data);
}

void TstAppDir::shareDirFollowsAppDirUntilSetApart()
{
    // ShareDir follows AppDir until SetShareDir gives a folder; an empty SetShareDir makes it
    // follow AppDir again. This case changes global folders and does not restore them.
    SetAppDir(QStringLiteral("/data"));
    QCOMPARE(ShareDir(), u"/data/"_qs);
    SetShareDir(QStringLiteral("/usr/share/quorvane-submit"));
    SetAppDir(QStringLiteral("/other"));
    QCOMPARE(ShareDir(), u"/usr/share/quorvane-submit/"_qs);
    QCOMPARE(AppDir(), u"/other/"_qs);
    SetShareDir(QString());
    QCOMPARE(ShareDir(), u"/other/"_qs);
}

QTEST_GUILESS_MAIN(TstAppDir)
#include "tst_appdir.moc"
