/*
 * Shapes a sample with one of two separately held curves, chosen by its sign, so the two halves of
 * a waveform can be bent differently. The non-const getters hand out the held curves themselves,
 * so a shape set through them counts from the next Evaluate.
 */
#pragma once

#include "Velmor/Audio/DSP/Functions/CWaveShapingFunction.h"

namespace Velmor::Audio::DSP::Functions
{

/** Two transfer curves: one for positive inputs, and one for negative inputs mirrored through
    the origin. */
class CAsymWaveShapingFunction : public Math::IFunction
{
public:
    static constexpr const char* ClassId = "{F1C8A05E-D89E-4400-85C0-5983F727E7AF}";
    static constexpr const char* InterfaceId = ClassId;
    static constexpr const char* InterfaceName = "Audio::DSP::Functions::CAsymWaveShapingFunction";

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const noexcept override
    {
        // The negative curve is asked for the magnitude and its answer is negated: if it maps 0.5
        // to 0.2, an input of -0.5 gives -0.2. Zero goes to the positive curve.
        return x >= 0.0 ? mPositive.Evaluate(x) : -mNegative.Evaluate(-x);
    }
    Math::IFunction* Clone() const override { return new CAsymWaveShapingFunction(*this); }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    CWaveShapingFunction& GetPositiveFunction() noexcept { return mPositive; }
    CWaveShapingFunction& GetNegativeFunction() noexcept { return mNegative; }
    const CWaveShapingFunction& GetPositiveFunction() const noexcept { return mPositive; }
    const CWaveShapingFunction& GetNegativeFunction() const noexcept { return mNegative; }

private:
    CWaveShapingFunction mPositive;
    CWaveShapingFunction mNegative;
};

} // namespace Velmor::Audio::DSP::Functions
