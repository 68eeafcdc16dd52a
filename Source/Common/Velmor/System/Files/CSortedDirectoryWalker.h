#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Text/CCharString.h"

#include <list>

namespace Velmor::System
{
/** Reads a whole folder on First and iterates over its entries sorted by name ("." and ".."
    included). Sort mode 1 orders by base name (the part before the last '.'), so that
    "Bass.preset" comes before "Bass 2.preset"; any other mode orders by bytes. The sort is
    stable. When done, GetValue gives null and IsFolder false. */
class CSortedDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
    static constexpr int BaseNameOrder = 1;

    CSortedDirectoryWalker(const char* path, int sortMode);

    bool IsDone() const override;
    /** Ends the iteration; the entries stay until the next First. */
    void Close() override;
    /** Reads the folder again. */
    void First() override;
    void Next() override;
    const char* GetValue() const override;
    ~CSortedDirectoryWalker() override = default;

    bool IsFolder() const;

    /** Whether a comes before b in the given sort mode. */
    static bool ComesBefore(const char* a, const char* b, int sortMode);

private:
    struct CEntry
    {
        Core::CCharString name;
        bool isFolder = false;
    };

    std::list<CEntry> mEntries;
    std::list<CEntry>::const_iterator mCursor;
    Core::CCharString mPath;
    int mSortMode;
};
} // namespace Velmor::System
