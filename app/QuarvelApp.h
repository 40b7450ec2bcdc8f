#pragma once

#include "framework/WinApp.h"

class CquarvelApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
