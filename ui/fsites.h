#pragma once

#include "selectorwindow.h"

// The site selector window, created hidden at start-up.
class TfrmSites final : public TSelectorWindow
{
    Q_OBJECT

public:
    TfrmSites();
    ~TfrmSites() override;
};

// The site selector; set from the moment it is allocated.
extern TfrmSites *frmSites;
