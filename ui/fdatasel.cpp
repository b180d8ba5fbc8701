#include "fdatasel.h"

#include "config.h"

TfrmData *frmData = nullptr;

TfrmData::TfrmData()
    : TSelectorWindow(QStringLiteral("frmData"), QStringLiteral("Data selector"), QRect(413, 136, 259, 555),
                      &TConfig::DataSelectorHeight)
{
    frmData = this;
    applyLanguage();
}

TfrmData::~TfrmData()
{
    if (frmData == this)
        frmData = nullptr;
}
