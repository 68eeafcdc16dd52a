#pragma once

#include "Velmor/Containers/IVector.h"

#include <memory>
#include <vector>

namespace Velmor::Audio::PluginHost
{

/** Owned items of class T offered as a vector of their interface I. */
template <class I, class T = I>
class TOwnedVector : public Containers::IVector<I>
{
public:
    int GetCount() const override { return static_cast<int>(mItems.size()); }
    const I& GetItem(int index) const override { return *mItems[static_cast<std::size_t>(index)]; }
    I& GetItem(int index) override { return *mItems[static_cast<std::size_t>(index)]; }
    /** The item as its own class (I may be a virtual base of T). */
    T& GetOwnedItem(int index) { return *mItems[static_cast<std::size_t>(index)]; }
    void Add(std::unique_ptr<T> item) { mItems.push_back(std::move(item)); }
    void Clear() noexcept { mItems.clear(); }

private:
    std::vector<std::unique_ptr<T>> mItems;
};

} // namespace Velmor::Audio::PluginHost
