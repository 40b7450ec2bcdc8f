#include "app/QuarvelApp.h"

CquarvelApp theApp;
