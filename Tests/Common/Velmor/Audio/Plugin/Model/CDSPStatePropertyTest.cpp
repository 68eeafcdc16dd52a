/*
 * Checks how a property presents a filter's internal state as a dynamic value: reading captures
 * the state into a document the property holds, and writing restores the state from the document
 * of a given value. A small fake filter owns a one-integer state that counts its reads, so the
 * tests can tell a restore from a mere store. The last test takes the value type alone through its
 * stored form, failing input and creation by class id.
 */
#include "Velmor/Audio/Plugin/Model/CDSPStateProperty.h"
#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/Plugin/Model/CDSPStatePropertyValue.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CEmptyDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velmor::Audio::Plugin
{
namespace
{

using DataModel::Objects::IDynamicPropertyValue;

/** An internal state of one integer, read and written by name. */
class CLevelState final : public Serialization::ISerializable
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("level", level); }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        // Counted before the read, so a restore from a document without "level" still shows.
        ++reads;
        // Cleared first, so a read that finds nothing leaves 0 instead of the previous level.
        level = 0;
        return stream.ReadInt("level", level);
    }
    int level = 0;
    int reads = 0;
};

class CStatefulFilter final : public DSP::CBaseCoreDSPFilter
{
public:
    explicit CStatefulFilter(bool withState) : mWithState(withState) {}
    // The copy receives the flag only; its level and reads start at 0 again.
    IFilter* Clone() const override { return new CStatefulFilter(mWithState); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return mInfo; }
    const DSP::IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    // Points into the filter itself, so the caller must not delete it. Null stands for a filter
    // without state.
    Serialization::ISerializable* GetInternalState() override { return mWithState ? &state : nullptr; }
    CLevelState state;

private:
    bool mWithState;
    DSP::CFilterProductInfo mInfo{"Maker", "Stateful"};
    DSP::CProcessInfo mProcessInfo{1};
};

// Gives -1 both when the value offers no stream and when the document has no level, so the tests
// must not use -1 as a real level. The const reference matters: asked through a non-const value,
// the same id gives null.
int ReadLevel(const IDynamicPropertyValue& value)
{
    // The id decides which type lies behind the returned pointer, so the cast has to name the
    // interface that belongs to ReadStreamId.
    const auto* stream =
        static_cast<const Serialization::IReadDataStream*>(value.QueryInterface(CDSPStatePropertyValue::ReadStreamId));
    int level = -1;
    if (stream == nullptr || !stream->ReadInt("level", level))
        return -1;
    return level;
}

TEST(CDSPStateProperty, ReadsCaptureAndWritesRestoreTheProcessorState)
{
    CStatefulFilter filter(true);
    System::CCriticalSection lock;
    CDSPStateProperty property(filter, lock);
    EXPECT_EQ(filter.state.reads, 1); // the empty start document was read at construction

    filter.state.level = 5;
    // GetValue captures anew into the one held value, so the 5 must be checked before the next
    // call replaces it with 9.
    const IDynamicPropertyValue& first = property.GetValue();
    EXPECT_EQ(ReadLevel(first), 5);
    filter.state.level = 9;
    const IDynamicPropertyValue& second = property.GetValue();
    EXPECT_EQ(&first, &second); // the same held value, written again
    EXPECT_EQ(ReadLevel(second), 9);

    CDSPStatePropertyValue stored;
    ASSERT_TRUE(stored.GetDocument().WriteInt("level", 3));
    property.SetValue(stored);
    EXPECT_EQ(filter.state.level, 3);
}

TEST(CDSPStateProperty, WithoutInternalStateItOnlyStoresTheValue)
{
    CStatefulFilter filter(false);
    System::CCriticalSection lock;
    CDSPStateProperty property(filter, lock);
    CDSPStatePropertyValue stored;
    ASSERT_TRUE(stored.GetDocument().WriteInt("level", 4));
    property.SetValue(stored);
    EXPECT_EQ(ReadLevel(property.GetValue()), 4);
    // With no state to restore into, the 4 read back can only come from the stored value.
    EXPECT_EQ(filter.state.reads, 0);
}

TEST(CDSPStatePropertyValue, StoredFormRoundTripsAndRejectsBadText)
{
    CDSPStatePropertyValue value;
    ASSERT_TRUE(value.GetDocument().WriteInt("level", 7));
    // Even against itself the answer is false, so equality cannot show that a value is unchanged.
    EXPECT_FALSE(value.IsEqual(value));
    EXPECT_EQ(value.QueryInterface(CDSPStatePropertyValue::ReadStreamId), nullptr); // only on the const value

    Serialization::CXmlDataObject holder("Holder");
    ASSERT_TRUE(value.SerializeTo(holder));
    CDSPStatePropertyValue copy;
    ASSERT_TRUE(copy.DeSerializeFrom(holder));
    EXPECT_EQ(ReadLevel(copy), 7);

    Serialization::CXmlDataObject bad("Holder");
    ASSERT_TRUE(bad.WriteString("data", "<unclosed"));
    EXPECT_FALSE(copy.DeSerializeFrom(bad));
    EXPECT_EQ(ReadLevel(copy), 7); // text that does not parse keeps the document

    const Serialization::CEmptyDataObject empty(false, nullptr);
    EXPECT_FALSE(copy.DeSerializeFrom(empty));
    EXPECT_EQ(ReadLevel(copy), -1); // a missing "data" empties it

    Serialization::CXmlDataObject emptyWritten("Holder");
    ASSERT_TRUE(copy.SerializeTo(emptyWritten));
    // ReadString hands over an array that the caller has to free with delete[].
    char* text = nullptr;
    EXPECT_TRUE(emptyWritten.ReadString("data", text));
    EXPECT_NE(std::string(text).find("Root"), std::string::npos);
    delete[] text;

    std::unique_ptr<IDynamicPropertyValue> created(
        Runtime::CreateTypedObject<IDynamicPropertyValue>(CDSPStatePropertyValue::ClassId));
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetTypeId(), CDSPStatePropertyValue::ClassId);
}

} // namespace
} // namespace Velmor::Audio::Plugin
