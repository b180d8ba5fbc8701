// Any text as the site catalogue "sites.csv" of a well-formed archive,
// through a site catalogue update (see UpdateSitesFrom).
#include "fuzzsupport.h"
#include "fuzztarget.h"

#include <zip.h>

namespace {

// A zip archive holding the one entry, stored as it is.
QByteArray archiveOf(const QByteArray &catalogue)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    FUZZ_CHECK(target);
    zip_source_keep(target);
    zip_t *zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    FUZZ_CHECK(zip);
    zip_source_t *entry = zip_source_buffer(zip, catalogue.constData(), zip_uint64_t(catalogue.size()), 0);
    FUZZ_CHECK(entry);
    const zip_int64_t index = zip_file_add(zip, "sites.csv", entry, 0);
    FUZZ_CHECK(index >= 0);
    FUZZ_CHECK(zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0);
    FUZZ_CHECK(zip_close(zip) == 0);

    QByteArray bytes;
    FUZZ_CHECK(zip_source_open(target) == 0);
    char buffer[65536];
    for (zip_int64_t n; (n = zip_source_read(target, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, qsizetype(n));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace

void FuzzInit(int *argc, char ***argv)
{
    FuzzCoreApplication(argc, argv);
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    UpdateSitesFrom(archiveOf(FuzzBytes(data, size)));
}
