// Any bytes as the downloaded catalogue archive "sites.zip", through the
// extraction and the merge of a site catalogue update (see updateSitesFrom).
#include "fuzzsupport.h"
#include "fuzztarget.h"

void fuzzInit(int *argc, char ***argv)
{
    fuzzCoreApplication(argc, argv);
}

void fuzzOne(const std::uint8_t *data, std::size_t size)
{
    updateSitesFrom(fuzzBytes(data, size));
}
