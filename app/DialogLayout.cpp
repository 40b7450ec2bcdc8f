#include "app/DialogLayout.h"

RECT FollowClient(const RECT& placed, SIZE placedClient, SIZE client, Anchor anchor)
{
    const LONG grownX = client.cx - placedClient.cx;
    const LONG grownY = client.cy - placedClient.cy;
    switch (anchor) {
    case Anchor::Fill:
        return RECT{placed.left, placed.top, placed.right + grownX, placed.bottom + grownY};
    case Anchor::TopStretch:
        return RECT{placed.left, placed.top, placed.right + grownX, placed.bottom};
    case Anchor::BottomStretch:
        return RECT{placed.left, placed.top + grownY, placed.right + grownX, placed.bottom + grownY};
    case Anchor::BottomRight:
        break;
    }
    return RECT{placed.left + grownX, placed.top + grownY, placed.right + grownX, placed.bottom + grownY};
}

RECT ScaleRect(const RECT& rect, UINT fromDpi, UINT toDpi)
{
    const int from = static_cast<int>(fromDpi), to = static_cast<int>(toDpi);
    return RECT{MulDiv(rect.left, to, from), MulDiv(rect.top, to, from), MulDiv(rect.right, to, from),
                MulDiv(rect.bottom, to, from)};
}

SIZE ScaleSize(SIZE size, UINT fromDpi, UINT toDpi)
{
    const int from = static_cast<int>(fromDpi), to = static_cast<int>(toDpi);
    return SIZE{MulDiv(size.cx, to, from), MulDiv(size.cy, to, from)};
}
