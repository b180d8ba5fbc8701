// The version file "kpver.ini" from the update server through the update
// check's decision. The server on 127.0.0.1 serves the input as the version
// file and a small catalogue archive. The check always ends, tells the user
// one thing, imports the catalogue only when the file offers a newer one
// (after downloading it) and then records that version; a file without a
// [Versions] section is not kept.
#include "fuzzsupport.h"
#include "fuzztarget.h"

#include "appdir.h"
#include "datafixture.h"
#include "httptestserver.h"
#include "updatecheck.h"

#include <QFile>

namespace {

constexpr double StoredSiteVer = 2.5;
constexpr int ConnectionsPerServer = 500;

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    FuzzCoreApplication(argc, argv);
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    bool isNew = false;
    THttpTestServer &server = FuzzServer(ConnectionsPerServer, &isNew);
    if (isNew)
        server.setFile("/download/sites.zip", "PK\x05\x06 catalogue");
    server.setFile("/download/kpver.ini", FuzzBytes(data, size));

    TDataFixture fixture;
    fixture.config.UpdateUrl = server.url() + u'/';
    fixture.config.SiteVer = StoredSiteVer;
    int imports = 0;
    int running = 0;
    TUpdateCheck::Hooks hooks;
    hooks.setCheckRunning = [&running](bool on) { running += on ? 1 : -1; };
    hooks.updateSites = [&imports](const std::function<void(const QString &)> &) {
        ++imports;
        FUZZ_CHECK(QFile::exists(AppDir() + QStringLiteral("sites.zip")));
        return true;
    };
    TUpdateCheck check(hooks);
    check.Check();

    FUZZ_CHECK(!check.running());
    FUZZ_CHECK(running == 0);
    FUZZ_CHECK(imports <= 1);
    if (imports == 1)
        FUZZ_CHECK(fixture.config.SiteVer > StoredSiteVer);
    else
        FUZZ_CHECK(fixture.config.SiteVer == StoredSiteVer);
    // A notice of a newer program at most, and one of the outcome.
    const qsizetype messages = fixture.dialogs.calls.size();
    FUZZ_CHECK(messages >= 1 && messages <= 2);
    const QString versionFile = AppDir() + QStringLiteral("kpver.ini");
    if (QFile::exists(versionFile)) {
        const QByteArray bytes = FuzzBytes(data, size);
        FUZZ_CHECK(bytes.contains('[') && bytes.contains(']'));
    }
}
