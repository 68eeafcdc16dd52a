// Audio data stored in states and presets (loaded samples, audio property values, curves drawn
// from samples): any XML document is read as stored audio data, as an audio property value and as
// an audio curve; what reads is written to a new document, printed, parsed and read again without
// a change.
#include "Support/CByteReader.h"
#include "Support/FunctionComparison.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataCurve.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <cstring>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::Serialization;

namespace
{
// Gives an empty string when both objects hold the same audio, otherwise the first difference
// found, worded to end the caller's failure message. The layout is compared first because the
// loops below take their bounds from a alone and index b with them.
std::string DescribeAudioDifference(Audio::CAudioData& a, Audio::CAudioData& b)
{
    if (a.GetChannelsCount() != b.GetChannelsCount() || a.GetSamplesCount() != b.GetSamplesCount())
        return "another layout";
    // The rates are copied into an array so that their bytes can be compared. A NaN rate then
    // matches an identical NaN, which == would reject, while 0.0 and -0.0 count as different.
    const double rates[] = {a.GetSampleRate(), b.GetSampleRate()};
    if (std::memcmp(&rates[0], &rates[1], sizeof(double)) != 0)
        return "another sample rate";
    for (int channel = 0; channel < a.GetChannelsCount(); ++channel)
    {
        const auto& left = a.GetChannel(channel);
        const auto& right = b.GetChannel(channel);
        const float* x = a.GetChannel(channel).GetData();
        const float* y = b.GetChannel(channel).GetData();
        // Sample i lies i * stride floats from the channel's start, each side with its own stride,
        // so the same samples stored with different spacing still match.
        for (std::int64_t i = 0; i < a.GetSamplesCount(); ++i)
            if (std::memcmp(x + i * left.GetStride(), y + i * right.GetStride(), sizeof(float)) != 0)
                return "other samples in channel " + std::to_string(channel);
    }
    return {};
}

// A document that does not read as audio data passes. Once it reads, a refusal to write is a
// failure, unlike in the two checks below.
void CheckAudioData(const CXmlDataObject& document, int mode)
{
    const std::unique_ptr<Audio::CAudioData> audio(Audio::CAudioData::DeSerialize(document, nullptr));
    if (!audio)
        return;
    CXmlDataObject written("Preset", mode);
    if (!Audio::CAudioData::Serialize(written, *audio))
        Fuzz::Fail("AudioData", "audio data that reads does not write");
    const std::unique_ptr<Audio::CAudioData> back(Audio::CAudioData::DeSerialize(*Fuzz::Reparsed(written, "Preset", mode, "AudioData"), nullptr));
    if (!back)
        Fuzz::Fail("AudioData", "written audio data does not read back");
    const std::string difference = DescribeAudioDifference(*audio, *back);
    if (!difference.empty())
        Fuzz::Fail("AudioData", ("audio data reads back with " + difference).c_str());
}

void CheckPropertyValue(const CXmlDataObject& document, int mode)
{
    Audio::CAudioDataPropertyValue value;
    if (!value.DeSerializeFrom(document))
        return;
    CXmlDataObject written("Preset", mode);
    // A value that reads may still refuse to be written, which ends the check without a failure.
    // Only a value that was written has to read back.
    if (!value.SerializeTo(written))
        return;
    Audio::CAudioDataPropertyValue back;
    if (!back.DeSerializeFrom(*Fuzz::Reparsed(written, "Preset", mode, "AudioData")))
        Fuzz::Fail("AudioData", "a written audio property value does not read back");
    // The resample flag is compared beside IsEqual, so a change in it fails even if IsEqual
    // accepts the pair.
    if (!value.IsEqual(back) || back.IsAutoResample() != value.IsAutoResample())
        Fuzz::Fail("AudioData", "an audio property value reads back changed");
}

void CheckCurve(const CXmlDataObject& document, int mode)
{
    Audio::CAudioDataCurve curve;
    if (!curve.DeSerializeFrom(document))
        return;
    CXmlDataObject written("Preset", mode);
    if (!curve.SerializeTo(written))
        return;
    Audio::CAudioDataCurve back;
    if (!back.DeSerializeFrom(*Fuzz::Reparsed(written, "Preset", mode, "AudioData")))
        Fuzz::Fail("AudioData", "a written audio curve does not read back");
    const std::string difference = Fuzz::DescribeDifference(curve, back);
    if (!difference.empty())
        Fuzz::Fail("AudioData", ("an audio curve reads back changed " + difference).c_str());
}
} // namespace

VELMOR_FUZZ_TARGET(AudioData)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t selector = reader.Byte();
    // The first byte picks both the mode (remainder by 3) and the check (quotient by 3, again
    // modulo 3), so nine successive values cover each pairing once. For example, 14 gives mode 2
    // and, from 14 / 3 = 4 and 4 % 3 = 1, the property value check.
    const int mode = selector % 3;
    CXmlDataObject document("Preset", mode);
    if (!Fuzz::ParseRest(reader, document))
        return 0;
    switch (selector / 3 % 3)
    {
    case 0: CheckAudioData(document, mode); break;
    case 1: CheckPropertyValue(document, mode); break;
    default: CheckCurve(document, mode); break;
    }
    return 0;
}
