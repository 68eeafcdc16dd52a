/*
 * Stores a set of named texts as a counted list of name and value pairs, and reads such a list
 * back. Both directions use SortedPairs, because items are stored by position: a partial stream
 * that holds only item1 means the second entry in name order, so writer and reader must sort
 * alike. Reading works on a separate list of pairs; the target is cleared and refilled only after
 * the whole list was accepted.
 */
#include "Velmor/Serialization/Documents/CNamedAttributesSerializer.h"

#include "Velmor/Containers/INamedAttributes.h"
#include "Velmor/Serialization/Documents/CNamedAttributesDeSerializer.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::Serialization
{
namespace
{
constexpr const char* ListName = "namedValues";
constexpr const char* CountName = "itemCount";

struct CPair
{
    std::string name;
    std::string value;
};
using CPairs = std::vector<CPair>;

std::string ItemName(std::size_t index)
{
    return "item" + std::to_string(index);
}

// The two iterators are stepped together, which matches names to values only if both visit the
// entries in the same order. The walk ends with the shorter one; a null iterator gives an empty
// list and a null text an empty string.
CPairs SortedPairs(const Containers::IConstNamedAttributes& attributes)
{
    CPairs pairs;
    const auto names = attributes.CreateNamesIterator();
    const auto values = attributes.CreateValuesIterator();
    if (names && values)
    {
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            const char* name = names->GetValue();
            const char* value = values->GetValue();
            pairs.push_back(CPair{name != nullptr ? name : "", value != nullptr ? value : ""});
        }
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const CPair& a, const CPair& b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
    return pairs;
}

class CPairWriter final : public ISerialize
{
public:
    explicit CPairWriter(const CPair& pair) : mPair(pair) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        const bool name = stream.WriteString("name", mPair.name.c_str());
        const bool value = stream.WriteString("value", mPair.value.c_str());
        return name && value;
    }

private:
    const CPair& mPair;
};

class CListWriter final : public ISerialize
{
public:
    explicit CListWriter(const CPairs& pairs) : mPairs(pairs) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool result = stream.WriteInt(CountName, static_cast<int>(mPairs.size()));
        // The write stands before the && so that an item that fails does not keep the later ones
        // from being written.
        for (std::size_t i = 0; i < mPairs.size(); ++i)
            result = stream.WriteObject(ItemName(i).c_str(), CPairWriter(mPairs[i])) && result;
        return result;
    }

private:
    const CPairs& mPairs;
};

/** Reads one item in place: a value that is present replaces the current one. */
class CPairReader final : public IDeSerialize
{
public:
    explicit CPairReader(CPair& pair) : mPair(pair) {}
    // On a partial stream either text may be missing: with the current pair a, 1 and a stored item
    // that holds only the value 2, the result is a, 2.
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool name = ReadText(stream, "name", mPair.name);
        const bool value = ReadText(stream, "value", mPair.value);
        return (name && value) || stream.GetModeFlag();
    }

private:
    static bool ReadText(const IReadDataStream& stream, const char* name, std::string& out)
    {
        char* text = nullptr;
        if (!stream.ReadString(name, text))
            return false;
        // The stream hands over a new[] text, freed here on leaving; a null text reads as empty.
        const std::unique_ptr<char[]> owned(text);
        out = owned ? owned.get() : "";
        return true;
    }

    CPair& mPair;
};

/** Reads the list over the pairs it starts from (the target's, on a partial stream). */
class CListReader final : public IDeSerialize
{
public:
    explicit CListReader(CPairs& pairs) : mPairs(pairs) {}
    bool WasCalled() const { return mCalled; }

    // With a partial stream over a, b, c, a count of 2 and an item1 that holds only the value 9, c
    // is dropped, a stays and b becomes 9. On a complete stream the pairs start empty, so the
    // first loop does nothing and each item must come from the stream.
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        mCalled = true;
        const bool partial = stream.GetModeFlag();
        int count = 0;
        if (!stream.ReadInt(CountName, count))
        {
            if (!partial)
                return false;
            count = static_cast<int>(mPairs.size());
        }
        // The count comes from outside: a negative one is refused, and every item beyond the
        // current ones must be in the stream, so a count larger than the stream holds fails too.
        if (count < 0)
            return false;
        const std::size_t wanted = static_cast<std::size_t>(count);
        if (mPairs.size() > wanted)
            mPairs.resize(wanted);
        bool ok = true;
        for (std::size_t i = 0; i < mPairs.size(); ++i)
        {
            CPairReader reader(mPairs[i]);
            ok = (stream.ReadObject(ItemName(i).c_str(), reader) || partial) && ok;
        }
        // The list grows by one pair per item read and is not sized by the count up front, so a
        // huge count ends at the first missing item instead of taking memory.
        for (std::size_t i = mPairs.size(); i < wanted; ++i)
        {
            CPair pair;
            CPairReader reader(pair);
            if (!stream.ReadObject(ItemName(i).c_str(), reader))
                return false;
            mPairs.push_back(std::move(pair));
        }
        return ok;
    }

private:
    CPairs& mPairs;
    bool mCalled = false;
};
} // namespace

CNamedAttributesSerializer::CNamedAttributesSerializer(const Containers::IConstNamedAttributes& attributes)
    : mAttributes(attributes)
{
}

bool CNamedAttributesSerializer::SerializeTo(IWriteDataStream& stream) const
{
    const CPairs pairs = SortedPairs(mAttributes);
    return stream.WriteObject(ListName, CListWriter(pairs));
}

CNamedAttributesDeSerializer::CNamedAttributesDeSerializer(Containers::INamedAttributes& target) : mTarget(target)
{
}

bool CNamedAttributesDeSerializer::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    CPairs pairs;
    if (partial)
        pairs = SortedPairs(mTarget);
    CListReader reader(pairs);
    if (!stream.ReadObject(ListName, reader))
    {
        // A list that is there but cannot be read fails; an absent one is no change on a partial
        // stream. Either way the target stays as it was.
        return partial && !reader.WasCalled();
    }
    // The pairs hold their own copies of the texts, so clearing the target cannot take away what
    // is about to be set.
    mTarget.Clear();
    for (const CPair& pair : pairs)
        mTarget.SetValue(pair.name.c_str(), pair.value.c_str());
    return true;
}
} // namespace Velmor::Serialization
