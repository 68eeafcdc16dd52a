#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Velmor::Audio::PluginHost
{

/** A map of at most a fixed number of entries that drops the least recently used one beyond
    that; a lookup makes its entry the most recent. Locked: any thread. */
template <class K, class V>
class TLRUCache
{
public:
    explicit TLRUCache(std::size_t capacity) : mCapacity(capacity > 0 ? capacity : 1) {}

    std::optional<V> Get(const K& key)
    {
        std::lock_guard lock(mLock);
        auto found = mIndex.find(key);
        if (found == mIndex.end())
            return std::nullopt;
        mOrder.splice(mOrder.begin(), mOrder, found->second);
        return found->second->second;
    }

    void Insert(const K& key, V value)
    {
        std::lock_guard lock(mLock);
        auto found = mIndex.find(key);
        if (found != mIndex.end())
        {
            found->second->second = std::move(value);
            mOrder.splice(mOrder.begin(), mOrder, found->second);
            return;
        }
        mOrder.emplace_front(key, std::move(value));
        mIndex.emplace(key, mOrder.begin());
        if (mOrder.size() > mCapacity)
        {
            mIndex.erase(mOrder.back().first);
            mOrder.pop_back();
        }
    }

    std::size_t Size() const
    {
        std::lock_guard lock(mLock);
        return mOrder.size();
    }

    void Clear()
    {
        std::lock_guard lock(mLock);
        mOrder.clear();
        mIndex.clear();
    }

private:
    using CList = std::list<std::pair<K, V>>;
    mutable std::mutex mLock;
    std::size_t mCapacity;
    CList mOrder;
    std::unordered_map<K, typename CList::iterator> mIndex;
};

} // namespace Velmor::Audio::PluginHost
