/*
 * Stores a tree of named nodes and shows it through the read-only folder interface. Items and
 * children lie in vectors, and two small view members, each holding a reference to its folder,
 * present them as constant vectors. Changes made through the folder therefore show in the views at
 * once, with nothing to refresh. Those back references are also why copying is written by hand.
 */
#pragma once

#include "Velmor/Audio/Plugin/Package/IFolder.h"
#include "Velmor/Core/Text/CCharString.h"

#include <memory>
#include <vector>

namespace Velmor::Audio::Plugin
{

/** A folder node that owns its children. Copying copies the name, the items and, recursively,
    the children. TIndex is the type of the positions handed out. */
template <class TItem, class TIndex = int>
class Folder final : public IFolder<TItem>
{
public:
    explicit Folder(const char* name = nullptr) : mName(name), mItems(*this), mSubFolders(*this) {}
    // Delegating first binds the views to the new folder; memberwise copying would leave them
    // reading the other one. Declaring the copy operations also suppresses the implicit moves, so
    // moving a folder copies it.
    Folder(const Folder& other) : Folder() { *this = other; }
    Folder& operator=(const Folder& other)
    {
        // Without this test, clearing the children below would destroy the ones about to be
        // copied.
        if (this == &other)
            return *this;
        mName = other.mName.GetString();
        mItemValues = other.mItemValues;
        mChildren.clear();
        // Each child is built by the copy constructor, which comes back here for its own children.
        for (const auto& child : other.mChildren)
            mChildren.push_back(std::make_unique<Folder>(*child));
        return *this;
    }

    const char* GetName() const override { return mName.GetString(); }
    const Containers::IConstVector<TItem>& GetItems() const override { return mItems; }
    const Containers::IConstVector<IFolder<TItem>>& GetSubFolders() const override { return mSubFolders; }

    void SetName(const char* name) { mName = name; }
    void AddItem(const TItem& item) { mItemValues.push_back(item); }
    /** The new child, owned by this folder. */
    Folder& AddSubFolder(const char* name)
    {
        mChildren.push_back(std::make_unique<Folder>(name));
        // The child lives on the heap, so this reference survives later additions; Clear or
        // assigning to this folder ends it.
        return *mChildren.back();
    }
    // The index is not checked: it must lie from 0 to GetSubFoldersCount() - 1.
    Folder& GetSubFolder(TIndex index) noexcept { return *mChildren[static_cast<size_t>(index)]; }
    TIndex GetSubFoldersCount() const noexcept { return static_cast<TIndex>(mChildren.size()); }
    /** Drops the items and the children; keeps the name. */
    void Clear() noexcept
    {
        mItemValues.clear();
        mChildren.clear();
    }

private:
    class CItems final : public Containers::IConstVector<TItem>
    {
    public:
        explicit CItems(const Folder& owner) : mOwner(owner) {}
        int GetCount() const override { return static_cast<int>(mOwner.mItemValues.size()); }
        const TItem& GetItem(int index) const override { return mOwner.mItemValues[static_cast<size_t>(index)]; }

    private:
        const Folder& mOwner;
    };
    class CSubFolders final : public Containers::IConstVector<IFolder<TItem>>
    {
    public:
        explicit CSubFolders(const Folder& owner) : mOwner(owner) {}
        int GetCount() const override { return static_cast<int>(mOwner.mChildren.size()); }
        const IFolder<TItem>& GetItem(int index) const override
        {
            return *mOwner.mChildren[static_cast<size_t>(index)];
        }

    private:
        const Folder& mOwner;
    };

    Core::CCharString mName;
    std::vector<TItem> mItemValues;
    std::vector<std::unique_ptr<Folder>> mChildren;
    CItems mItems;
    CSubFolders mSubFolders;
};

} // namespace Velmor::Audio::Plugin
