#pragma once

#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>

namespace Velmor::Containers
{

/** Helpers shared by the map iterators: the walk over the map's entries and the reading of a
    held pointer or of a key. */
template <class Map, class Iterator>
class TStdMapWalk
{
public:
    explicit TStdMapWalk(Map& map) noexcept : mMap(std::addressof(map)) {}

    bool IsDone() const noexcept { return !mCurrent.has_value(); }
    void Close() noexcept { mCurrent.reset(); }

    void First()
    {
        mCurrent.reset();
        Iterator it = mMap->begin();
        if (it != mMap->end())
            mCurrent = it;
    }

    void Next()
    {
        if (!mCurrent)
            return;
        Iterator it = std::next(*mCurrent);
        if (it != mMap->end())
            mCurrent = it;
        else
            mCurrent.reset();
    }

    const Iterator& Current() const noexcept { return *mCurrent; }

private:
    Map* mMap;
    std::optional<Iterator> mCurrent;
};

/** The pointer a map entry holds, whether the entry is an ownership holder or a pointer to one. */
template <class Mapped>
auto HeldPointer(Mapped& mapped)
{
    if constexpr (std::is_pointer_v<std::remove_cv_t<Mapped>>)
        return mapped != nullptr ? mapped->Get() : nullptr;
    else
        return mapped.Get();
}

/** The key of a map entry as the iterator's value type: text keys give their C string. */
template <class V, class Key>
V KeyAsValue(const Key& key)
{
    if constexpr (requires { key.c_str(); })
        return static_cast<V>(key.c_str());
    else
        return static_cast<V>(key);
}

} // namespace Velmor::Containers
