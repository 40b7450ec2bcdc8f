#pragma once

#include <windows.h>

// How a control follows the client area as the window is resized.
enum class Anchor {
    Fill,          // grows with the window both ways (the tree)
    TopStretch,    // keeps its distance from the top, grows in width (the tree's header)
    BottomStretch, // keeps its distance from the bottom, grows in width (the status line)
    BottomRight,   // keeps its distance from the bottom and right edges (the buttons)
};

// The control's rectangle in a client area of size client, from where it
// was placed in a client area of size placedClient. The window is never
// smaller than that first client area, so nothing shrinks below its size.
RECT FollowClient(const RECT& placed, SIZE placedClient, SIZE client, Anchor anchor);

// A rectangle, or a size, made for one DPI, at another.
RECT ScaleRect(const RECT& rect, UINT fromDpi, UINT toDpi);
SIZE ScaleSize(SIZE size, UINT fromDpi, UINT toDpi);
