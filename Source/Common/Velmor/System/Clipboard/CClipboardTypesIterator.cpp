/*
 * Steps an index through the owned names; an index equal to their number means done, so an empty
 * list is done from the start.
 */
#include "Velmor/System/Clipboard/CClipboardTypesIterator.h"

namespace Velmor::System
{

CClipboardTypesIterator::CClipboardTypesIterator(std::vector<std::string> typeNames) : mTypeNames(std::move(typeNames))
{
}

bool CClipboardTypesIterator::IsDone() const
{
    return mIndex >= mTypeNames.size();
}

void CClipboardTypesIterator::Close()
{
    // First can still restart the walk, since the names are kept.
    mIndex = mTypeNames.size();
}

void CClipboardTypesIterator::First()
{
    mIndex = 0;
}

void CClipboardTypesIterator::Next()
{
    if (mIndex < mTypeNames.size())
        ++mIndex;
}

const char* CClipboardTypesIterator::GetValue() const
{
    return IsDone() ? nullptr : mTypeNames[mIndex].c_str();
}

} // namespace Velmor::System
