#pragma once

#include <windows.h>

#include <commctrl.h>

// Whether a level's listing is still on its way: the listing tracker's
// answer in the program, a test's own in its tests.
class ListingState {
public:
    virtual bool IsListing(HTREEITEM level) const = 0;

protected:
    ~ListingState() = default;
};
