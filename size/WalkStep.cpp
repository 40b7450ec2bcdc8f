#include "size/WalkStep.h"

namespace {

// Newer than the toolchain's headers; the values are the platform's.
constexpr DWORD kAttributeRecallOnOpen = 0x00040000;
constexpr DWORD kAttributeRecallOnDataAccess = 0x00400000;

bool IsLink(const WIN32_FIND_DATAW& entry)
{
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    const DWORD tag = entry.dwReserved0;
    return tag == 0 || IsReparseTagNameSurrogate(tag);
}

} // namespace

WalkStep WalkStepOf(const WIN32_FIND_DATAW& entry)
{
    const DWORD attributes = entry.dwFileAttributes;
    if (IsLink(entry) || (attributes & kAttributeRecallOnOpen))
        return WalkStep::PassOver;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return WalkStep::Enter;
    if (attributes & (kAttributeRecallOnDataAccess | FILE_ATTRIBUTE_OFFLINE))
        return WalkStep::PassOver;
    return WalkStep::Add;
}
