/*
 * Checks audio held as a property value: made by file loaders or read from stored records, cloned,
 * compared and converted to a host's sample rate. A value keeps its source data and may present a
 * converted copy beside it; the source is what gets stored, and the copy follows the rate. Loaders
 * answer refused files with null, while a value that refuses a record keeps what it held. Both
 * apply the same limits on rate, length and finite samples.
 */
#include "Common/Velmor/Audio/DSP/AudioDataTestData.h"
#include "Support/CTemporaryFolder.h"

#include "Velmor/Audio/DSP/AudioData/AudioFileLoaders.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace Velmor::Audio
{
namespace
{

using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Objects::IDynamicPropertyValueLoader;

/** Sets the host rate on every new value, as the plug-in's property initializer does. */
class CHostRateHook final : public IDynamicPropertyValueLoader::IValueHook
{
public:
    // A value that does not offer ISampleRate is left alone, which is how the loader without
    // resampling keeps the file's rate.
    void Execute(IDynamicPropertyValue* value) override
    {
        if (auto* rate = static_cast<DSP::ISampleRate*>(value->QueryInterface(DSP::ISampleRate::InterfaceId)))
            rate->SetSampleRate(44100.0);
    }
};

std::unique_ptr<IDynamicPropertyValue> Load(IDynamicPropertyValueLoader& loader, const std::string& path)
{
    // The hook lives only for this call, so a loader may use it while loading but must not keep
    // it. A refused file gives an empty pointer.
    CHostRateHook hook;
    return std::unique_ptr<IDynamicPropertyValue>(loader.LoadValue(path.c_str(), &hook));
}

// The pointer belongs to the value and is null when the value holds no audio. SetSampleRate may
// replace what it points to, so ask again after a change of rate.
const DSP::IAudioData* Presented(const IDynamicPropertyValue& value)
{
    return static_cast<const DSP::IAudioData*>(value.QueryInterface(DSP::IAudioData::InterfaceId));
}

TEST(AudioFileLoaders, ResamplingLoaderFollowsTheHostRateAndStoresTheSource)
{
    Velmor::Testing::CTemporaryFolder folder;
    std::unique_ptr<CAudioData> file(Testing::MakeAudioData(1, 4800, 48000.0));
    const std::string path = folder / "ir.wav";
    ASSERT_TRUE(CAudioData::SaveToFile(path.c_str(), *file));

    CAudioFilePropertyLoader resampling;
    std::unique_ptr<IDynamicPropertyValue> value = Load(resampling, path);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(Presented(*value), nullptr);
    EXPECT_EQ(Presented(*value)->GetSampleRate(), 44100.0);
    auto& audio = static_cast<CAudioDataPropertyValue&>(*value);
    EXPECT_EQ(audio.GetSampleRate(), 44100.0);
    // The record carries the source at 48000 Hz and not the copy at 44100 Hz, so saving and
    // loading again does not convert audio that was converted before.
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(value->SerializeTo(stored));
    double storedRate = 0.0;
    EXPECT_TRUE(stored.ReadDouble("sampleRate", storedRate));
    EXPECT_EQ(storedRate, 48000.0);

    // Back to the source's rate drops the copy; the same rate twice converts once.
    const DSP::IAudioData* resampled = audio.GetAudioData();
    // The same address shows that no second conversion was made.
    audio.SetSampleRate(44100.0);
    EXPECT_EQ(audio.GetAudioData(), resampled);
    audio.SetSampleRate(48000.0);
    EXPECT_EQ(audio.GetAudioData(), audio.GetSourceAudioData());

    CAudioFilePropertyLoaderNoResample keeping;
    std::unique_ptr<IDynamicPropertyValue> kept = Load(keeping, path);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->QueryInterface(DSP::ISampleRate::InterfaceId), nullptr);
    EXPECT_EQ(Presented(*kept)->GetSampleRate(), 48000.0);

    EXPECT_EQ(Load(resampling, folder / "absent.wav"), nullptr);
}

TEST(CAudioDataPropertyValue, ClonesShareTheirDataAndCompareBySamples)
{
    // Held by a raw pointer so that it can be deleted halfway: the clone must keep the shared
    // converted audio alive without it.
    auto* first = new CAudioDataPropertyValue(Testing::MakeAudioData(2, 100, 48000.0), true);
    first->SetSampleRate(44100.0);
    std::unique_ptr<IDynamicPropertyValue> clone(first->Clone());
    const DSP::IAudioData* shared = Presented(*clone);
    EXPECT_EQ(shared, first->GetAudioData());
    delete first;
    EXPECT_EQ(Presented(*clone)->GetSampleRate(), 44100.0);
    EXPECT_EQ(Presented(*clone)->GetChannels().GetCount(), 2);

    const CAudioDataPropertyValue none;
    const CAudioDataPropertyValue otherNone;
    const CAudioDataPropertyValue same(Testing::MakeAudioData(2, 100, 48000.0), true);
    // Differs from the value before it in layout and in the resample flag, yet counts as equal,
    // since the samples and the rate agree. Two values without data are equal too, but one without
    // data never equals one with data.
    const CAudioDataPropertyValue sameAgain(Testing::MakeInterleavedAudioData(2, 100, 48000.0), false);
    const CAudioDataPropertyValue shorter(Testing::MakeAudioData(2, 99, 48000.0), true);
    EXPECT_TRUE(none.IsEqual(otherNone));
    EXPECT_FALSE(none.IsEqual(same));
    EXPECT_TRUE(same.IsEqual(sameAgain));
    EXPECT_FALSE(same.IsEqual(shorter));
    EXPECT_EQ(Presented(none), nullptr);
}

TEST(CAudioDataPropertyValue, ReadsStoredValuesAndKeepsItselfOnAMalformedOne)
{
    std::unique_ptr<IDynamicPropertyValue> made(
        Runtime::CreateTypedObject<IDynamicPropertyValue>(CAudioDataPropertyValue::ClassId));
    ASSERT_NE(made, nullptr);
    auto& value = static_cast<CAudioDataPropertyValue&>(*made);
    // A new value has no rate, shown as 0.0, and resamples by default. The record read below turns
    // that flag off, so the flag is seen to come from the record.
    EXPECT_EQ(value.GetSampleRate(), 0.0);
    EXPECT_TRUE(value.IsAutoResample());

    const CAudioDataPropertyValue source(Testing::MakeAudioData(1, 200, 32000.0), false);
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(source.SerializeTo(stored));
    ASSERT_TRUE(value.DeSerializeFrom(stored));
    EXPECT_FALSE(value.IsAutoResample());
    EXPECT_EQ(value.GetSampleRate(), 32000.0);
    EXPECT_TRUE(value.IsEqual(source));

    // The record claims 1000 samples but holds 200. The flag is changed as well, to show that a
    // refused record leaves no part of itself behind: neither samples nor flag.
    Serialization::CMemDataObject broken(stored);
    broken.WriteInt64("samplesCount", 1000);
    broken.WriteBool("autoResample", true);
    EXPECT_FALSE(value.DeSerializeFrom(broken));
    EXPECT_TRUE(value.IsEqual(source));
    EXPECT_FALSE(value.IsAutoResample());

    // Two fields are enough for a record without data. Reading it succeeds and drops the audio
    // held so far, unlike a malformed one.
    Serialization::CMemDataObject nothing;
    nothing.WriteBool("autoResample", true);
    nothing.WriteBool("isNull", true);
    ASSERT_TRUE(value.DeSerializeFrom(nothing));
    EXPECT_EQ(Presented(value), nullptr);
}

TEST(CAudioDataPropertyValue, RefusesStoredDataWithASampleThatIsNotFinite)
{
    const CAudioDataPropertyValue previous(Testing::MakeAudioData(1, 200, 48000.0), false);
    Serialization::CMemDataObject good;
    ASSERT_TRUE(previous.SerializeTo(good));
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const float sample : bad)
    {
        SCOPED_TRACE(sample);
        // The first, an inner and the last of 300 samples, so a check that skips an end or the
        // second channel is found out.
        for (const int at : {0, 77, 299})
        {
            // Two channels, the bad sample in the second.
            std::unique_ptr<CAudioData> data(Testing::MakeAudioData(2, 300, 44100.0));
            data->GetChannel(1).GetDataForWriting()[at] = sample;
            const CAudioDataPropertyValue poisoned(data.release(), true);
            Serialization::CMemDataObject stored;
            ASSERT_TRUE(poisoned.SerializeTo(stored));

            CAudioDataPropertyValue value;
            // Reads a good record first, so there is something to keep. Its resample flag is off
            // and the refused record's is on, so the flag also shows whether anything was taken
            // over.
            ASSERT_TRUE(value.DeSerializeFrom(good));
            EXPECT_FALSE(value.DeSerializeFrom(stored));
            EXPECT_TRUE(value.IsEqual(previous)) << "the value keeps what it held";
            EXPECT_FALSE(value.IsAutoResample());
        }
    }
}

TEST(AudioFileLoaders, RefuseAFileWithASampleThatIsNotFinite)
{
    Velmor::Testing::CTemporaryFolder folder;
    std::unique_ptr<CAudioData> file(Testing::MakeAudioData(1, 480, 48000.0));
    file->GetChannel(0).GetDataForWriting()[100] = std::numeric_limits<float>::infinity();
    const std::string path = folder / "bad.wav";
    // Saving accepts the infinite sample, so the refusal below comes from the loaders.
    ASSERT_TRUE(CAudioData::SaveToFile(path.c_str(), *file));
    CAudioFilePropertyLoader resampling;
    CAudioFilePropertyLoaderNoResample keeping;
    EXPECT_EQ(Load(resampling, path), nullptr);
    EXPECT_EQ(Load(keeping, path), nullptr);
}

TEST(CAudioDataPropertyValue, AnEmptySourceStaysEmptyAtEveryRate)
{
    for (const double rate : {8000.0, 44100.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        CAudioDataPropertyValue value(Testing::MakeAudioData(1, 0, 48000.0), true);
        value.SetSampleRate(rate);
        // Empty audio is still audio: the value presents data with 0 samples at each rate, where a
        // value without data presents null.
        ASSERT_NE(Presented(value), nullptr);
        EXPECT_EQ(Presented(value)->GetSamplesCount(), 0);
    }
}

// A response asks for work in proportion to its length and, once converted, to the rate it is
// converted from: stored data out of the bounds is refused, and what is taken is not converted
// by the thread that reads it (a host's state call) nor by a deferred rate.
TEST(CAudioDataPropertyValue, TakesOnlyResponsesWithinTheBoundsAndConvertsNothingWhileReading)
{
    // The rate must lie from 8 kHz to 384 kHz and the length may be 10 s at most: 80000 / 8000 is
    // exactly 10 s and is taken, one sample more is not. At 1 Hz, 44000 samples last 44000 s and
    // would grow to over two billion when converted to 48 kHz. Without samples there is nothing to
    // convert, so the rate does not matter.
    const struct
    {
        const char* name;
        double rate;
        int samples;
        bool taken;
    } cases[] = {
        {"44,000 samples at 1 Hz", 1.0, 44000, false},
        {"just under 8 kHz", 7999.0, 800, false},
        {"just over 384 kHz", 384001.0, 800, false},
        {"a sample more than 10 s at 8 kHz", 8000.0, 80001, false},
        {"a rate that is not a number", std::numeric_limits<double>::quiet_NaN(), 800, false},
        {"10 s at 8 kHz", 8000.0, 80000, true},
        {"at 384 kHz", 384000.0, 3840, true},
        {"at 44.1 kHz", 44100.0, 4410, true},
        {"no samples at any rate", 1.0, 0, true},
    };
    const CAudioDataPropertyValue previous(Testing::MakeAudioData(1, 100, 48000.0), true);
    Serialization::CMemDataObject good;
    ASSERT_TRUE(previous.SerializeTo(good));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CAudioDataPropertyValue stored(Testing::MakeAudioData(1, c.samples, c.rate), true);
        Serialization::CMemDataObject record;
        ASSERT_TRUE(stored.SerializeTo(record));
        // A value following 48 kHz, as the plug-in's values do.
        CAudioDataPropertyValue value;
        ASSERT_TRUE(value.DeSerializeFrom(good));
        value.SetSampleRate(48000.0);
        EXPECT_EQ(value.DeSerializeFrom(record), c.taken);
        if (!c.taken)
        {
            EXPECT_TRUE(value.IsEqual(previous)) << "the value keeps what it held";
            continue;
        }
        EXPECT_EQ(value.GetAudioData(), value.GetSourceAudioData()) << "read, not converted";
        // The new rate is reported at once while the audio stays at its source rate. Code that
        // plays the audio has to go by the audio's own rate, not by the value's.
        value.SetSampleRateDeferred(96000.0);
        EXPECT_EQ(value.GetSampleRate(), 96000.0);
        EXPECT_EQ(value.GetAudioData(), value.GetSourceAudioData()) << "a deferred rate converts nothing";
        if (c.samples > 0)
        {
            // Asked again on a thread that may wait, the rate converts.
            value.SetSampleRate(96000.0);
            ASSERT_NE(value.GetAudioData(), nullptr);
            EXPECT_EQ(value.GetAudioData()->GetSampleRate(), 96000.0);
            const DSP::IAudioData* converted = value.GetAudioData();
            // A deferred call must not throw away a copy that already fits, or the audio would
            // fall back to the source rate.
            value.SetSampleRateDeferred(96000.0);
            EXPECT_EQ(value.GetAudioData(), converted) << "a copy at the rate is kept";
        }
    }
}

TEST(AudioFileLoaders, RefuseAFileOutOfAResponsesBounds)
{
    Velmor::Testing::CTemporaryFolder folder;
    // The limits are those for stored records: 400 samples at 4 kHz are short enough but too slow,
    // and 88000 / 8000 is 11 s. The loader that never resamples applies them too.
    const struct
    {
        const char* name;
        double rate;
        int samples;
        bool loads;
    } cases[] = {
        {"4 kHz", 4000.0, 400, false},
        {"11 s at 8 kHz", 8000.0, 88000, false},
        {"1 s at 8 kHz", 8000.0, 8000, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CAudioData> file(Testing::MakeAudioData(1, c.samples, c.rate));
        // Each case writes a file of its own, named after the case.
        const std::string path = folder / (std::string(c.name) + ".wav");
        ASSERT_TRUE(CAudioData::SaveToFile(path.c_str(), *file));
        CAudioFilePropertyLoader resampling;
        CAudioFilePropertyLoaderNoResample keeping;
        EXPECT_EQ(Load(resampling, path) != nullptr, c.loads);
        EXPECT_EQ(Load(keeping, path) != nullptr, c.loads);
    }
}

TEST(AudioFileLoaders, MetadataOffersOneKindOfLoaderPerAudioExtension)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    AddAudioFileLoaders(metadata, true);
    // Loaders are found by the extension followed by _file_loader, and the caller owns the object
    // it gets. The flag given to AddAudioFileLoaders picks the resampling kind or the keeping one
    // for the whole set.
    std::unique_ptr<IDynamicPropertyValueLoader> mp3(static_cast<IDynamicPropertyValueLoader*>(
        metadata.GetObject("mp3_file_loader", IDynamicPropertyValueLoader::InterfaceId, nullptr)));
    ASSERT_NE(mp3, nullptr);
    EXPECT_NE(dynamic_cast<CAudioFilePropertyLoader*>(mp3.get()), nullptr);
    EXPECT_EQ(metadata.GetObject("ogg_file_loader", IDynamicPropertyValueLoader::InterfaceId, nullptr), nullptr);

    DataModel::Objects::CMTSharedMetadata keeping;
    AddAudioFileLoaders(keeping, false);
    std::unique_ptr<IDynamicPropertyValueLoader> aif(static_cast<IDynamicPropertyValueLoader*>(
        keeping.GetObject("aif_file_loader", IDynamicPropertyValueLoader::InterfaceId, nullptr)));
    EXPECT_NE(dynamic_cast<CAudioFilePropertyLoaderNoResample*>(aif.get()), nullptr);
}

} // namespace
} // namespace Velmor::Audio
