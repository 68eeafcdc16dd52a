/*
 * Checks a curve that reads audio data as a function: Evaluate maps 0 to 1 onto the length of the
 * data and gives the mean of the channels there. The data is either owned by the curve or shared
 * through a reference-counted holder, which decides what a clone gets. Stored records are read
 * back as well, and a refused one must leave the curve as it was.
 */
#include "Common/Velmor/Audio/DSP/AudioDataTestData.h"

#include "Velmor/Audio/DSP/AudioData/CAudioDataCurve.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Core/Ownership/MTRefCountItem.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velmor::Audio
{
namespace
{

// The caller, or the curve it is handed to, owns the result. The channel is assigned after the
// channels count is set, so that there is a channel 0 to replace.
CAudioData* MonoOf(std::initializer_list<float> samples)
{
    auto* data = new CAudioData();
    data->SetSampleRate(48000.0);
    data->SetSamplesCount(std::int64_t(samples.size()));
    data->SetChannelsCount(1);
    float* buffer = new float[samples.size()];
    std::copy(samples.begin(), samples.end(), buffer);
    data->GetChannel(0) = DSP::CAudioStream(buffer, int(samples.size()), 0, 1, true);
    return data;
}

/** A property value shared through a reference-counted holder, as the convolver hands it. */
struct SPropertyHolder
{
    // Owns the value, so the audio is deleted together with the holder when the last reference is
    // released.
    struct SValue
    {
        explicit SValue(DataModel::Objects::IDynamicPropertyValue* value) : value(value) {}
        explicit operator const DataModel::Objects::IDynamicPropertyValue&() const { return *value; }
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value;
    };
    using CHolder = Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&, SValue>;
};

TEST(CAudioDataCurve, EvaluatesTheMeanSampleAtAFractionOfTheLength)
{
    CAudioDataCurve curve;
    curve.SetAudioData(MonoOf({0.1f, 0.2f, 0.3f, 0.4f}));
    // The index is x times the length, cut to a whole number and kept within the data: 0.5 * 4 is
    // sample 2 (0.3), and 1.0 * 4 comes back to sample 3 (0.4). A limit shortens the length, so
    // 0.5 * 2 is sample 1 (0.2). A limit of 10 exceeds the 4 samples and changes nothing, and -1
    // sets none.
    const struct
    {
        double x;
        float expected;
        std::int64_t limit;
    } cases[] = {{0.0, 0.1f, -1},  {0.5, 0.3f, -1}, {0.99, 0.4f, -1}, {1.0, 0.4f, -1}, {2.0, 0.4f, -1},
                 {-1.0, 0.1f, -1}, {0.5, 0.2f, 2},  {1.0, 0.2f, 2},   {0.5, 0.3f, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << " limit " << c.limit);
        curve.SetMaxSamplesCount(c.limit);
        EXPECT_DOUBLE_EQ(curve.Evaluate(c.x), double(c.expected));
    }
    curve.SetMaxSamplesCount(0);
    EXPECT_EQ(curve.Evaluate(0.5), 0.0);

    CAudioDataCurve stereo;
    std::unique_ptr<CAudioData> opposite(Testing::MakeAudioData(2, 10, 48000.0));
    for (int k = 0; k < 10; ++k)
    {
        // 1 and -1 have the mean 0, which a curve reading one channel would not give.
        opposite->GetChannel(0).GetDataForWriting()[k] = 1.0f;
        opposite->GetChannel(1).GetDataForWriting()[k] = -1.0f;
    }
    stereo.SetAudioData(opposite.release());
    EXPECT_EQ(stereo.Evaluate(0.3), 0.0);
    EXPECT_EQ(CAudioDataCurve().Evaluate(0.3), 0.0);
}

TEST(CAudioDataCurve, StoresItsDataAndKeepsItOnAMalformedRecord)
{
    CAudioDataCurve empty;
    Serialization::CMemDataObject emptyStored;
    ASSERT_TRUE(empty.SerializeTo(emptyStored));
    bool isNull = false;
    EXPECT_TRUE(emptyStored.ReadBool("isNull", isNull) && isNull);

    CAudioDataCurve source;
    source.SetAudioData(Testing::MakeInterleavedAudioData(2, 64, 44100.0));
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(source.SerializeTo(stored));
    std::unique_ptr<Math::IFunction> made(Runtime::CreateTypedObject<Math::IFunction>(CAudioDataCurve::ClassId));
    ASSERT_NE(made, nullptr);
    auto& read = static_cast<CAudioDataCurve&>(*made);
    read.SetMaxSamplesCount(8);
    ASSERT_TRUE(read.DeSerializeFrom(stored));
    ASSERT_NE(read.GetAudioData(), nullptr);
    EXPECT_EQ(read.GetAudioData()->GetSamplesCount(), 64);
    EXPECT_EQ(read.GetAudioData()->GetSampleRate(), 44100.0);
    // With the limit of 8, 0.5 is sample 4; the source has no limit, so 4.0 / 64 reaches the same
    // sample.
    EXPECT_DOUBLE_EQ(read.Evaluate(0.5), source.Evaluate(4.0 / 64)); // the reader's limit stays

    // Channel 1 would end at 64 + 63 * 2 = 190, past the 128 floats stored.
    stored.WriteInt("audioChannel1Offset", 64);
    EXPECT_FALSE(read.DeSerializeFrom(stored));
    ASSERT_NE(read.GetAudioData(), nullptr);
    EXPECT_EQ(read.GetAudioData()->GetSamplesCount(), 64);
    ASSERT_TRUE(read.DeSerializeFrom(emptyStored));
    EXPECT_EQ(read.GetAudioData(), nullptr);

    EXPECT_EQ(Runtime::CreateObject(CAudioDataCurve::ClassId, CAudioDataCurve::ClassId), nullptr);
}

TEST(CAudioDataCurve, SharedDataLivesAsLongAsAnyHolderOfIt)
{
    auto* holder = new SPropertyHolder::CHolder(new CAudioDataPropertyValue(MonoOf({0.5f, 0.25f}), false));
    auto curve = std::make_unique<CAudioDataCurve>();
    curve->SetSharedAudioData(holder);
    // The clone adds a second reference. Once the first curve is gone, the clone alone keeps the
    // holder and its samples alive.
    holder->Release(); // the curve's reference is the only one now
    std::unique_ptr<Math::IFunction> clone(curve->Clone());
    EXPECT_EQ(holder->GetRefCount(), 2);
    curve.reset();
    EXPECT_DOUBLE_EQ(clone->Evaluate(0.9), 0.25);

    // A curve that owns its data clones to one without data.
    CAudioDataCurve owning;
    owning.SetAudioData(MonoOf({0.5f}));
    std::unique_ptr<Math::IFunction> bare(owning.Clone());
    EXPECT_EQ(bare->Evaluate(0.0), 0.0);
}

} // namespace
} // namespace Velmor::Audio
