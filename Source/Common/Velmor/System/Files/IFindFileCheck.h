#pragma once

namespace Velmor::System
{
/** A caller's filter for CFilePath::FindFile. */
class IFindFileCheck
{
public:
    virtual ~IFindFileCheck() = default;
    /** True when the entry of that folder is the one sought. */
    virtual bool IsFileFound(const char* folder, const char* entryName) = 0;
};
} // namespace Velmor::System
