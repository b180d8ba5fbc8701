#include "fsites.h"

#include "config.h"

TfrmSites *frmSites = nullptr;

TfrmSites::TfrmSites()
    : TSelectorWindow(QStringLiteral("frmSites"), QStringLiteral("Site selector"), QRect(706, 128, 256, 512),
                      &TConfig::SiteSelectorHeight)
{
    frmSites = this;
    applyLanguage();
}

TfrmSites::~TfrmSites()
{
    if (frmSites == this)
        frmSites = nullptr;
}
