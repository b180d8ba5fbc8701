#pragma once

#include "selectorwindow.h"

// The data selector window, created hidden at start-up.
class TfrmData final : public TSelectorWindow
{
    Q_OBJECT

public:
    TfrmData();
    ~TfrmData() override;
};

// The data selector; set from the moment it is allocated.
extern TfrmData *frmData;
