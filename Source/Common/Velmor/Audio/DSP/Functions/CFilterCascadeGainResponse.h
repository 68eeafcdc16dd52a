#pragma once

#include "Velmor/Audio/DSP/Functions/FrequencyResponses.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TEqualOperatorCopier.h"

namespace Velmor::Audio::DSP::Functions
{

/** The gain of a cascade: the product of second-order section gains and, when used, a
    first-order stage. Stored as "biquads" (a list of "filter" items), "useOddStage" and
    "oddFilter". */
class CFilterCascadeGainResponse final : public Math::IFunction
{
public:
    static constexpr const char* ClassId = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";
    using CBiquads = Core::TDynamicVector<CBiquadGain, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double frequency) const noexcept override;
    Math::IFunction* Clone() const override { return new CFilterCascadeGainResponse(*this); }
    /** A missing "biquads" or "oddFilter" keeps the current sections or stage, a missing
        "useOddStage" turns the stage off; each makes the read fail. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** The inverse rate (0 for rate 0) of every section and of the odd stage. */
    void SetSampleRate(double sampleRate) noexcept;

    CBiquads biquads;
    bool useOddStage = false;
    CMonoQuadGain oddFilter;
};

} // namespace Velmor::Audio::DSP::Functions
