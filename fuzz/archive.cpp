// Any bytes as the downloaded catalogue archive "sites.zip", through the
// extraction and the merge of a site catalogue update (see UpdateSitesFrom).
#include "fuzzsupport.h"
#include "fuzztarget.h"

void FuzzInit(int *argc, char ***argv)
{
    FuzzCoreApplication(argc, argv);
}

void FuzzOne(const std::uint8_t *data, std::size_t size)
{
    UpdateSitesFrom(FuzzBytes(data, size));
}
