#include "size/walk/WalkRule.h"

#include "framework/LinkEntry.h"

namespace {

// Newer than the toolchain's headers; the values are the platform's.
constexpr uint32_t kAttributeRecallOnOpen = 0x00040000;
constexpr uint32_t kAttributeRecallOnDataAccess = 0x00400000;
constexpr uint32_t kAttributeOffline = 0x00001000; // FILE_ATTRIBUTE_OFFLINE

} // namespace

WalkStep WalkStepOf(uint32_t attributes, uint32_t reparseTag)
{
    if (IsLinkEntry(attributes, reparseTag) || (attributes & kAttributeRecallOnOpen))
        return WalkStep::PassOver;
    if (attributes & kDirectoryAttribute)
        return WalkStep::Enter;
    if (attributes & (kAttributeRecallOnDataAccess | kAttributeOffline))
        return WalkStep::PassOver;
    return WalkStep::Add;
}
