/*
 * Checks that a set of named attributes can be written as a counted list of name and value items
 * and read back into another set. An in-memory tree takes the place of a document, so the tests
 * can inspect what the serializer stored or plant a damaged list for the deserializer. The list
 * lives in the nested object namedValues, with itemCount beside the objects item0, item1 and so
 * on. The stream's mode flag decides whether a gap fails the read or keeps what the target already
 * has.
 */
#include "Velmor/Serialization/Documents/CNamedAttributesSerializer.h"
#include "Velmor/Serialization/Documents/CNamedAttributesDeSerializer.h"

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

using Velmor::Containers::CNamedAttributes;
using namespace Velmor::Serialization;

namespace
{
/** A nested map of texts and objects, just enough of a data stream for the list form. */
class CTreeStream final : public IReadDataStream, public IWriteDataStream
{
public:
    explicit CTreeStream(bool modeFlag = false) : mModeFlag(modeFlag) {}

    std::map<std::string, std::string> mValues;
    // Held by pointer because the class contains streams of its own type, which is still
    // incomplete here. A name written through the stream sits in one of the two maps at a time:
    // the Write methods erase the other entry.
    std::map<std::string, std::unique_ptr<CTreeStream>> mObjects;

    // Creates the child on first use, so repeated calls with one name reach the same object. The
    // flag is passed on so that a list nested in a partial stream also reports itself as partial.
    CTreeStream& Object(const std::string& name)
    {
        auto& object = mObjects[name];
        if (!object)
            object = std::make_unique<CTreeStream>(mModeFlag);
        return *object;
    }

    bool GetModeFlag() const override { return mModeFlag; }
    bool ReadBool(const char*, bool&) const override { return false; }
    bool ReadInt(const char* name, int& value) const override
    {
        const auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        value = std::atoi(found->second.c_str());
        return true;
    }
    bool ReadInt64(const char*, std::int64_t&) const override { return false; }
    bool ReadFloat(const char*, float&) const override { return false; }
    bool ReadDouble(const char*, double&) const override { return false; }
    bool ReadString(const char* name, char*& value) const override
    {
        const auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        // The extra byte holds the terminator that memcpy copies along. The stream keeps no
        // pointer to the buffer, so the receiver has to release it with delete[].
        value = new char[found->second.size() + 1];
        std::memcpy(value, found->second.c_str(), found->second.size() + 1);
        return true;
    }
    bool ReadBinary(const char*, void*&, int&) const override { return false; }
    bool ReadBinary(const char*, void*&, std::uint64_t&) const override { return false; }
    bool ReadObject(const char* name, IDeSerialize& target) const override
    {
        // A plain value under this name counts as absent, which is what the case "list is a plain
        // value" relies on. A failure inside the target comes back as the same false.
        const auto found = mObjects.find(name);
        return found != mObjects.end() && target.DeSerializeFrom(*found->second);
    }
    bool ReadBinaryInto(const char*, void*, std::uint64_t&) const override { return false; }
    const void* GetContext() const override { return nullptr; }

    bool WriteBool(const char*, bool) override { return false; }
    bool WriteInt(const char* name, int value) override
    {
        mObjects.erase(name);
        mValues[name] = std::to_string(value);
        return true;
    }
    bool WriteInt64(const char*, std::int64_t) override { return false; }
    bool WriteFloat(const char*, float) override { return false; }
    bool WriteDouble(const char*, double) override { return false; }
    bool WriteString(const char* name, const char* value) override
    {
        mObjects.erase(name);
        mValues[name] = value != nullptr ? value : "";
        return true;
    }
    bool WriteBinary(const char*, const void*, std::uint64_t) override { return false; }
    bool WriteObject(const char* name, const ISerialize& source) override
    {
        mValues.erase(name);
        // Starts from a fresh child, so nothing of an earlier object with this name remains. If
        // the source then fails, the partly written child stays in the map.
        mObjects[name] = std::make_unique<CTreeStream>(mModeFlag);
        return source.SerializeTo(*mObjects[name]);
    }

private:
    bool mModeFlag;
};

void AddItem(CTreeStream& list, int index, const char* name, const char* value)
{
    CTreeStream& item = list.Object("item" + std::to_string(index));
    if (name != nullptr)
        item.mValues["name"] = name;
    if (value != nullptr)
        item.mValues["value"] = value;
}

std::map<std::string, std::string> Entries(const CNamedAttributes& attributes)
{
    // Copying into an ordered map makes comparisons independent of the order in which the iterator
    // delivers the names.
    std::map<std::string, std::string> entries;
    const auto names = attributes.CreateNamesIterator();
    for (names->First(); !names->IsDone(); names->Next())
        entries[names->GetValue()] = attributes.GetValue(names->GetValue());
    return entries;
}

CNamedAttributes Make(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    CNamedAttributes attributes;
    for (const auto& [name, value] : entries)
        attributes.SetValue(name, value);
    return attributes;
}
} // namespace

TEST(CNamedAttributesSerializer, WritesItemsSortedByName)
{
    // The names go in unsorted, and capitals sort before small letters by character code ('B' is
    // 66, 'a' is 97), so item0 must be B, item1 a and item2 b. The empty value of B still needs
    // its item.
    const CNamedAttributes attributes = Make({{"b", "2"}, {"a", "1"}, {"B", ""}});
    CTreeStream stream;
    EXPECT_TRUE(CNamedAttributesSerializer(attributes).SerializeTo(stream));

    ASSERT_EQ(stream.mObjects.count("namedValues"), 1u);
    CTreeStream& list = *stream.mObjects["namedValues"];
    EXPECT_EQ(list.mValues, (std::map<std::string, std::string>{{"itemCount", "3"}}));
    const char* expected[][2] = {{"B", ""}, {"a", "1"}, {"b", "2"}};
    ASSERT_EQ(list.mObjects.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const CTreeStream& item = *list.mObjects["item" + std::to_string(i)];
        EXPECT_EQ(item.mValues,
                  (std::map<std::string, std::string>{{"name", expected[i][0]}, {"value", expected[i][1]}}));
    }

    // An empty set still writes its list, with a count of 0. Without the list a full read would
    // fail, as the "no list" case below shows.
    CTreeStream empty;
    EXPECT_TRUE(CNamedAttributesSerializer(CNamedAttributes()).SerializeTo(empty));
    EXPECT_EQ(empty.mObjects["namedValues"]->mValues, (std::map<std::string, std::string>{{"itemCount", "0"}}));
}

TEST(CNamedAttributesDeSerializer, RoundTripReplacesTheTarget)
{
    const CNamedAttributes original = Make({{"ApplicativeContext", "Preset"}, {"x", ""}, {"y", "1 2"}});
    CTreeStream stream;
    ASSERT_TRUE(CNamedAttributesSerializer(original).SerializeTo(stream));

    // The name stale is not in the stream and has to vanish, while x must go from "old" to empty:
    // a stored empty text counts as a value.
    CNamedAttributes target = Make({{"stale", "gone"}, {"x", "old"}});
    EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(stream));
    EXPECT_EQ(Entries(target), Entries(original));
}

TEST(CNamedAttributesDeSerializer, FailedReadLeavesTheTargetAsItWas)
{
    const auto original = std::map<std::string, std::string>{{"keep", "me"}, {"and", "me"}};
    const struct
    {
        const char* what;
        void (*build)(CTreeStream&);
    } cases[] = {
        {"no list", [](CTreeStream&) {}},
        {"no count", [](CTreeStream& s) { AddItem(s.Object("namedValues"), 0, "a", "1"); }},
        {"negative count", [](CTreeStream& s) { s.Object("namedValues").mValues["itemCount"] = "-1"; }},
        {"count beyond the items",
         [](CTreeStream& s) {
             CTreeStream& list = s.Object("namedValues");
             // The number is positive and fits an int, so nothing is wrong with it except that
             // item1 and the items after it do not exist.
             list.mValues["itemCount"] = "2000000000";
             AddItem(list, 0, "a", "1");
         }},
        {"item without value",
         [](CTreeStream& s) {
             CTreeStream& list = s.Object("namedValues");
             list.mValues["itemCount"] = "2";
             AddItem(list, 0, "a", "1");
             // item0 is complete and item1 lacks its value. The entry "a" must not reach the
             // target, so items cannot be applied one by one as they are read.
             AddItem(list, 1, "b", nullptr);
         }},
        {"list is a plain value", [](CTreeStream& s) { s.mValues["namedValues"] = "x"; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTreeStream stream;
        c.build(stream);
        CNamedAttributes target = Make({{"keep", "me"}, {"and", "me"}});
        EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerializeFrom(stream));
        EXPECT_EQ(Entries(target), original);
    }
}

TEST(CNamedAttributesDeSerializer, PartialStreamUpdatesTheCurrentEntries)
{
    // On a partial stream the stored items are read over the target's entries in name order.
    CNamedAttributes target = Make({{"b", "2"}, {"a", "1"}, {"c", "3"}});
    {
        // These blocks share one target, and each starts from the entries the one before left.
        // With no list at all a partial read succeeds and changes nothing, where a full read
        // fails.
        CTreeStream absent(true);
        EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(absent));
        EXPECT_EQ(Entries(target), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    }
    {
        CTreeStream stream(true);
        CTreeStream& list = stream.Object("namedValues");
        list.Object("item1").mValues["value"] = "changed"; // item 1 is "b"; its name is absent, so kept
        EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(stream));
        EXPECT_EQ(Entries(target), (std::map<std::string, std::string>{{"a", "1"}, {"b", "changed"}, {"c", "3"}}));
    }
    {
        CTreeStream stream(true);
        CTreeStream& list = stream.Object("namedValues");
        // The count grows from 3 to 4. Items 0 to 2 are absent and keep a, b and c; item3 has no
        // current entry, so the stream has to supply both its name and its value.
        list.mValues["itemCount"] = "4";
        AddItem(list, 3, "d", "4");
        EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(stream));
        EXPECT_EQ(Entries(target),
                  (std::map<std::string, std::string>{{"a", "1"}, {"b", "changed"}, {"c", "3"}, {"d", "4"}}));
    }
    {
        CTreeStream stream(true);
        // A smaller count cuts the list: of a, b, c and d in name order, the first one stays.
        stream.Object("namedValues").mValues["itemCount"] = "1";
        EXPECT_TRUE(CNamedAttributesDeSerializer(target).DeSerializeFrom(stream));
        EXPECT_EQ(Entries(target), (std::map<std::string, std::string>{{"a", "1"}}));
    }
    {
        // A count the stream cannot back fails on a partial stream too, and changes nothing.
        CTreeStream stream(true);
        // The target holds one entry and the stream no items, so item1 already has no source.
        stream.Object("namedValues").mValues["itemCount"] = "1000000";
        EXPECT_FALSE(CNamedAttributesDeSerializer(target).DeSerializeFrom(stream));
        EXPECT_EQ(Entries(target), (std::map<std::string, std::string>{{"a", "1"}}));
    }
}
