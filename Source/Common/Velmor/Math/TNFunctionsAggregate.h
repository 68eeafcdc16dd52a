#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

#include <string>
#include <vector>

namespace Velmor::Math
{
/** A row of slots, each a function of interface I or empty, that a concrete aggregate folds into
    one value (a composition, a sum...). With the owned flag the aggregate releases its non-empty
    slots; without it they are borrowed. Stored as the list "functions" of typed records "item0",
    "item1"... with the count "itemCount". */
template <class I>
class TNFunctionsAggregate : public I, public virtual Containers::ICount
{
public:
    explicit TNFunctionsAggregate(int count = 0, bool owned = false) : mOwned(owned) { Resize(count); }
    /** Owns clones of other's functions; empty slots stay empty. */
    TNFunctionsAggregate(const TNFunctionsAggregate& other) : mOwned(true)
    {
        Resize(other.GetCount());
        for (int i = 0; i < other.GetCount(); ++i)
            mSlots[i] = other.mSlots[i] != nullptr ? other.mSlots[i]->Clone() : nullptr;
    }
    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;
    ~TNFunctionsAggregate() override { ReleaseFrom(0); }

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteObject("functions", CListWriter(*this));
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const bool modeFlag = stream.GetModeFlag();
        if (!mOwned && modeFlag)
            AdoptClones();

        std::vector<Reader> readers(static_cast<std::size_t>(GetCount()));
        for (int i = 0; i < GetCount(); ++i)
            readers[i].Set(mOwned ? mSlots[i] : nullptr);
        CListReader list(readers);
        if (!stream.ReadObject("functions", list) || !list.AllRead())
        {
            for (std::size_t i = 0; i < readers.size(); ++i)
            {
                I* made = readers[i].Get();
                if (made != nullptr && !(mOwned && i < std::size_t(GetCount()) && made == mSlots[i]))
                    delete made;
            }
            if (!modeFlag)
                Clear();
            return modeFlag;
        }

        const int count = static_cast<int>(readers.size());
        const int oldCount = GetCount();
        if (mOwned)
            ReleaseFrom(count);
        Resize(count);
        for (int i = 0; i < count; ++i)
        {
            I* read = readers[i].Get();
            if (read == nullptr)
            {
                // A null record keeps the slot; a kept borrowed function becomes an owned copy.
                if (!mOwned && i < oldCount && mSlots[i] != nullptr)
                    mSlots[i] = mSlots[i]->Clone();
                continue;
            }
            if (mOwned && i < oldCount && mSlots[i] != nullptr && mSlots[i] != read)
                delete mSlots[i];
            mSlots[i] = read;
        }
        mOwned = true;
        return true;
    }

    int GetCount() const override { return mSlots.GetCount(); }
    /** Cut slots are released when owned; added slots are empty. */
    bool SetCount(int count) override
    {
        if (count < 0)
            return false;
        if (count == GetCount())
            return true;
        if (mOwned)
            ReleaseFrom(count);
        return Resize(count);
    }
    /** Releases the owned functions and leaves no slot. */
    void Clear()
    {
        ReleaseFrom(0);
        Resize(0);
    }

    /** A deep copy that owns clones of the functions. */
    virtual TNFunctionsAggregate* CloneAggregate() const = 0;

    I* GetFunction(int index) const noexcept { return index >= 0 && index < GetCount() ? mSlots[index] : nullptr; }
    /** Stores function (not cloned) in a slot below the count; an owned previous function is
        released. */
    void SetFunction(int index, I* function)
    {
        if (index < 0 || index >= GetCount())
            return;
        if (mOwned && mSlots[index] != nullptr && mSlots[index] != function)
            delete mSlots[index];
        mSlots[index] = function;
    }
    bool IsOwned() const noexcept { return mOwned; }

protected:
    Core::TDynamicVector<I*, Core::CStepGrowthStrategy, Core::TMemoryCopier> mSlots;

private:
    using Reader = Serialization::TRuntimeDeSerializer<I>;

    class CListWriter final : public Serialization::ISerialize
    {
    public:
        explicit CListWriter(const TNFunctionsAggregate& aggregate) noexcept : mAggregate(aggregate) {}
        bool SerializeTo(Serialization::IWriteDataStream& stream) const override
        {
            bool written = stream.WriteInt("itemCount", mAggregate.GetCount());
            for (int i = 0; i < mAggregate.GetCount(); ++i)
            {
                const bool item =
                    stream.WriteObject(ItemName(i).c_str(), Serialization::CTypeSerializer(mAggregate.mSlots[i]));
                written = written && item;
            }
            return written;
        }

    private:
        const TNFunctionsAggregate& mAggregate;
    };

    /** Notes whether an item exists before handing it to its reader. */
    class CItemVisit final : public Serialization::IDeSerialize
    {
    public:
        explicit CItemVisit(Reader& reader) noexcept : mReader(reader) {}
        bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
        {
            visited = true;
            return mReader.DeSerializeFrom(stream);
        }
        bool visited = false;

    private:
        Reader& mReader;
    };

    /** Sets the number of readers to the stored count and reads the items, stopping at the first
        that fails, so a count that the stream does not back costs one read. On a partial stream
        an absent item keeps its slot. */
    class CListReader final : public Serialization::IDeSerialize
    {
    public:
        explicit CListReader(std::vector<Reader>& readers) noexcept : mReaders(readers) {}
        bool AllRead() const noexcept { return mAllRead; }
        bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
        {
            int count = 0;
            if (!stream.ReadInt("itemCount", count) || count < 0)
                return false;
            const std::size_t existing = mReaders.size();
            if (std::size_t(count) < existing)
                mReaders.resize(std::size_t(count));
            for (int i = 0; i < count; ++i)
            {
                if (std::size_t(i) >= mReaders.size())
                    mReaders.emplace_back();
                CItemVisit visit(mReaders[i]);
                const bool read = stream.ReadObject(ItemName(i).c_str(), visit);
                if (!read && !(stream.GetModeFlag() && !visit.visited && std::size_t(i) < existing))
                    return false;
            }
            mAllRead = true;
            return true;
        }

    private:
        std::vector<Reader>& mReaders;
        bool mAllRead = false;
    };

    static std::string ItemName(int index) { return "item" + std::to_string(index); }

    bool Resize(int count)
    {
        const int oldCount = GetCount();
        if (!mSlots.SetSize(count, true))
            return false;
        for (int i = oldCount; i < count; ++i)
            mSlots[i] = nullptr;
        return true;
    }

    void ReleaseFrom(int index) noexcept
    {
        if (!mOwned)
            return;
        for (int i = index; i < GetCount(); ++i)
        {
            delete mSlots[i];
            mSlots[i] = nullptr;
        }
    }

    void AdoptClones()
    {
        for (int i = 0; i < GetCount(); ++i)
            if (mSlots[i] != nullptr)
                mSlots[i] = mSlots[i]->Clone();
        mOwned = true;
    }

    bool mOwned;
};
} // namespace Velmor::Math
