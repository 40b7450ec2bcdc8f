#pragma once

#include <cstdint>

// Whether a listed entry is a link (a symbolic link, a junction, a mount
// point: a reparse tag that redirects to another name, or a tag the
// platform does not report). A link is never opened or followed: it can
// lead to another server, which would be handed the user's credentials, or
// back into a tree already counted. Plain values, so that a reader of a
// volume's own records (and its build for Linux) takes the same rule.
constexpr uint32_t kReparsePointAttribute = 0x00000400;  // FILE_ATTRIBUTE_REPARSE_POINT
constexpr uint32_t kNameSurrogateTagBit = 0x20000000;    // IsReparseTagNameSurrogate

constexpr bool IsLinkEntry(uint32_t attributes, uint32_t reparseTag)
{
    if (!(attributes & kReparsePointAttribute))
        return false;
    return reparseTag == 0 || (reparseTag & kNameSurrogateTagBit) != 0;
}
