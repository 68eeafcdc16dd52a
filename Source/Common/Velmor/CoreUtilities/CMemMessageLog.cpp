/*
 * Keeps messages that pass the threshold in a vector and counts them on request. Counts are
 * recomputed from the entries on each call, so Clear and RemoveMessages have no counter to keep in
 * step.
 */
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <algorithm>

namespace Velmor::CoreUtilities
{
void CMemMessageLog::Log(int type, const char* text, unsigned level)
{
    if (static_cast<unsigned>(mThreshold) < level)
        return;
    CEntry entry;
    entry.type = type;
    entry.text = text;
    entry.level = mThreshold;
    mEntries.push_back(std::move(entry));
}

void CMemMessageLog::Clear()
{
    mEntries.clear();
}

void CMemMessageLog::RemoveMessages(int type)
{
    std::erase_if(mEntries, [type](const CEntry& entry) { return entry.type == type; });
}

bool CMemMessageLog::IsCounted(const CEntry& entry) const
{
    // Both sides are cast so that -1 compares as the largest value, the same ordering that Log
    // uses.
    return static_cast<unsigned>(entry.level) <= static_cast<unsigned>(mThreshold);
}

int CMemMessageLog::GetMessageCount() const
{
    return static_cast<int>(
        std::count_if(mEntries.begin(), mEntries.end(), [this](const CEntry& entry) { return IsCounted(entry); }));
}

int CMemMessageLog::GetMessageCount(int type) const
{
    return static_cast<int>(std::count_if(mEntries.begin(), mEntries.end(), [this, type](const CEntry& entry) {
        return entry.type == type && IsCounted(entry);
    }));
}
} // namespace Velmor::CoreUtilities
