// Times the uninstaller's second stage over an installation with many listed
// program files, on Linux: reading the entries of install.cfg and deleting
// each file through the opened installation folder, the answer being No.
//
//   build/bench/uninstall [entries...]     (default 10000 and 100000)
//
// The goal is linear time: 100,000 entries in well under 5 s of CPU. The
// printed time per 1,000 entries should stay about the same from size to
// size; the time on the clock depends much on the disk.
#include "posix/posixplatform.h"
#include "uninstall.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// CPU time of the process, user and system, in milliseconds.
double cpuMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The Linux platform with the question answered No, the notices counted and
// its own file kept: the bench stands in for the copy in the temporary
// folder.
class TBenchPlatform : public TPosixPlatform
{
public:
    TBenchPlatform(const std::string &app, std::string own)
        : TPosixPlatform(app)
        , m_own(std::move(own))
    {
    }
    std::string ownPath() override { return m_own; }
    bool messageBox(const std::string &text, const std::string &, TButtons) override
    {
        last = text;
        return false;
    }
    void deleteAtRestart(const std::string &) override {}

    std::string last;

private:
    std::string m_own;
};

bool runOnce(int entries)
{
    QTemporaryDir scratch;
    const QString app = scratch.path() + u"/inst/App"_qs;
    const QString copy = scratch.path() + u"/tmp/qs-uninstall-bench"_qs;
    if (!QDir().mkpath(app + u"/bin/data"_qs) || !QDir().mkpath(copy))
        return false;
    QByteArray config = "[Settings]\nAppName=Bench\nInstallType=Full\nAppPath=" + app.toUtf8()
                        + "\n[FullInstall]\nproggroup=\n[FullIcons]\n";
    for (int i = 0; i < entries; ++i) {
        const QByteArray name = "bin/data/file" + QByteArray::number(i) + ".dat";
        config += "Icon" + QByteArray::number(i) + "=Bench;\"" + name + "\";Bench file\n";
        QFile file(app + u'/' + QString::fromLatin1(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    for (const QString &cfg : {app + u"/install.cfg"_qs, copy + u"/uninstall.cfg"_qs}) {
        QFile file(cfg);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return false;
    }

    TBenchPlatform platform(app.toStdString(), (copy + u"/uninstall.exe"_qs).toStdString());
    TUninstaller uninstaller(platform);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMs();
    const bool complete = uninstaller.SecondStage((copy + u"/uninstall.cfg"_qs).toStdString());
    const qint64 ms = timer.elapsed();
    const double cpu = cpuMs() - cpuBefore;
    const bool allGone = QDir(app + u"/bin/data"_qs).isEmpty();
    std::printf("%8d entries: %7lld ms (%7.0f ms of CPU), %6.2f ms of CPU per 1,000%s\n", entries,
                static_cast<long long>(ms), cpu, entries ? 1000.0 * cpu / entries : 0.0,
                complete && allGone ? "" : "  (NOT ALL DELETED)");
    if (!complete)
        std::printf("    %s\n", platform.last.c_str());
    return complete && allGone;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    bool ok = true;
    for (const int size : sizes)
        ok = runOnce(size) && ok;
    return ok ? 0 : 1;
}
