#pragma once

#include "framework/Window.h"

// A static text control of a dialog, not owned.
class CStatic : public CWnd {};
