/*
 * Stores one immutable byte block per type name and hands out shared references to it. SetData
 * swaps in a new block instead of editing the old one, so data from an earlier GetData keeps its
 * contents. Names and block pointers are copied under the lock, and the returned objects are built
 * after it is released.
 */
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include "Velmor/System/Clipboard/CClipboardTypesIterator.h"

#include <climits>

namespace Velmor::System
{
namespace
{

class CSharedClipboardData final : public IClipboardData
{
public:
    explicit CSharedClipboardData(std::shared_ptr<const std::vector<unsigned char>> bytes) : mBytes(std::move(bytes)) {}

    const void* GetBytes() const override { return mBytes->data(); }
    int GetSize() const override { return static_cast<int>(mBytes->size()); }

private:
    std::shared_ptr<const std::vector<unsigned char>> mBytes;
};

// Wraps at INT_MAX instead of overflowing; readers only compare for change.
int NextChangeCount(int count)
{
    // Wraps to 1, so 0 is seen only before the first change.
    return count == INT_MAX ? 1 : count + 1;
}

} // namespace

// The caller must hold mMutex and pass a non-null name. The result points into mItems, so it must
// not be used after the lock is released or the list changes.
CMemoryClipboard::CItem* CMemoryClipboard::FindLocked(const char* typeName)
{
    for (CItem& item : mItems)
        if (item.typeName == typeName)
            return &item;
    return nullptr;
}

bool CMemoryClipboard::Clear()
{
    std::lock_guard lock(mMutex);
    mItems.clear();
    // Counts as a change even when the list was already empty.
    mChangeCount = NextChangeCount(mChangeCount);
    return true;
}

bool CMemoryClipboard::SetData(const void* data, int size, const char* typeName)
{
    // Null data with size 0 is accepted and stores an empty item: HasType then answers true and
    // GetData returns an object of size 0, not null.
    if (typeName == nullptr || size < 0 || (data == nullptr && size > 0))
        return false;
    // Copy before locking: the copy may be large.
    const auto* first = static_cast<const unsigned char*>(data);
    auto bytes = std::make_shared<const CBytes>(first, first + size);

    std::lock_guard lock(mMutex);
    // A known type keeps its place in the list; a new one goes to the end, which sets the order
    // the types iterator shows.
    if (CItem* item = FindLocked(typeName))
        item->bytes = std::move(bytes);
    else
        mItems.push_back(CItem{typeName, std::move(bytes)});
    mChangeCount = NextChangeCount(mChangeCount);
    return true;
}

bool CMemoryClipboard::HasType(const char* typeName)
{
    if (typeName == nullptr)
        return false;
    std::lock_guard lock(mMutex);
    return FindLocked(typeName) != nullptr;
}

int CMemoryClipboard::GetChangeCount()
{
    std::lock_guard lock(mMutex);
    return mChangeCount;
}

std::unique_ptr<IClipboardData> CMemoryClipboard::GetData(const char* typeName)
{
    if (typeName == nullptr)
        return nullptr;
    std::shared_ptr<const CBytes> bytes;
    {
        std::lock_guard lock(mMutex);
        if (const CItem* item = FindLocked(typeName))
            bytes = item->bytes;
    }
    // Null here means the type was not found, since SetData stores a block even for empty data.
    if (!bytes)
        return nullptr;
    return std::make_unique<CSharedClipboardData>(std::move(bytes));
}

std::unique_ptr<Containers::IConstValueIterator<const char*>> CMemoryClipboard::CreateTypesIterator()
{
    std::vector<std::string> typeNames;
    {
        std::lock_guard lock(mMutex);
        typeNames.reserve(mItems.size());
        for (const CItem& item : mItems)
            typeNames.push_back(item.typeName);
    }
    return std::make_unique<CClipboardTypesIterator>(std::move(typeNames));
}

} // namespace Velmor::System
