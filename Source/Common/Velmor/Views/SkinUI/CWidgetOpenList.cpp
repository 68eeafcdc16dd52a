/*
 * Runs deferred opening steps in the order they were added and marks those that succeeded, so that
 * a later run retries just the failures. An entry holds either a callable or a borrowed pointer to
 * another list, which is run through the same method. Closing clears the marks but keeps the
 * entries, so the list can be run again; while disabled it opens nothing.
 */
#include "Velmor/Views/SkinUI/CWidgetOpenList.h"

#include <algorithm>

namespace Velmor::AppEngine
{

bool CWidgetOpenList::Open(SEntry& entry)
{
    if (entry.child != nullptr)
        return entry.child->Execute();
    return entry.opener ? entry.opener() : false;
}

bool CWidgetOpenList::Execute()
{
    if (!mEnabled)
        return false;
    bool all = true;
    // An opener may add entries (a window whose content registers more): index, not iterators.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        if (!mEntries[i].opened)
        {
            const bool opened = Open(mEntries[i]);
            mEntries[i].opened = opened;
        }
        // A failure does not stop the loop: answers of true, false, true open the first and third
        // entries, return false and leave the second for the next run.
        all = all && mEntries[i].opened;
    }
    return all;
}

void CWidgetOpenList::AddCommand(Opener opener)
{
    mEntries.push_back(SEntry{std::move(opener), nullptr, false});
}

void CWidgetOpenList::AddChildList(CWidgetOpenList* child)
{
    if (child == nullptr)
        return;
    const bool opened = mEnabled && child->Execute();
    mEntries.push_back(SEntry{{}, child, opened});
}

void CWidgetOpenList::RemoveChildList(const CWidgetOpenList* child)
{
    const auto found =
        std::find_if(mEntries.begin(), mEntries.end(), [child](const SEntry& entry) { return entry.child == child; });
    if (found != mEntries.end())
        mEntries.erase(found);
}

void CWidgetOpenList::CloseAll()
{
    for (SEntry& entry : mEntries)
    {
        entry.opened = false;
        if (entry.child != nullptr)
            entry.child->CloseAll();
    }
}

void CWidgetOpenList::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    for (SEntry& entry : mEntries)
        if (entry.child != nullptr)
            entry.child->SetEnabled(enabled);
}

bool CWidgetOpenList::OpenNext()
{
    if (!mEnabled)
        return false;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        if (!mEntries[i].opened)
        {
            const bool opened = Open(mEntries[i]);
            mEntries[i].opened = opened;
            // A refusal ends the call too, so a failing entry holds back those behind it.
            return opened;
        }
    }
    return true;
}

void CWidgetOpenList::Clear()
{
    mEntries.clear();
}

} // namespace Velmor::AppEngine
