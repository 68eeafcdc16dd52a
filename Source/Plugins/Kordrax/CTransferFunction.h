#pragma once

#include "Velmor/Audio/DSP/Functions/CAsymWaveShapingFunction.h"
#include "Velmor/Math/IFunction.h"

namespace PluginsFilters
{

/** The distortion's static transfer curve: an asymmetric knee curve, then rectification of its
    negative half, quantization to a bit depth, and a geometric blend between input and shaped
    value by the effective shape mix. The core owns one, rewrites it on the audio thread and
    publishes a copy of it as a curve. Stored and re-created by its own class identifier. */
class CTransferFunction : public Velmor::Math::IFunction
{
public:
    static constexpr const char* ClassId = "{97DFF935-BDCD-4e40-AE60-1457A78D9611}";
    static constexpr const char* InterfaceId = ClassId;
    static constexpr const char* InterfaceName = "PluginsFilters::CTransferFunction";
    /** The quantizer scale that means "no quantization" (1 << 31 as a 32-bit integer). */
    static constexpr double kNoQuantization = -2147483648.0;

    CTransferFunction() = default;
    CTransferFunction(const CTransferFunction& other) = default;
    CTransferFunction& operator=(const CTransferFunction& other) = default;

    /** Writes "responseCurve", "rectify" and "maxValue"; true when all three were written. */
    bool SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const noexcept override;
    /** Evaluate for the core's samples: the blend's two powers become one, the same value but
        for a few units in the last place. The curve the editor draws stays Evaluate. */
    double EvaluateSample(double x) const noexcept;
    Velmor::Math::IFunction* Clone() const override { return new CTransferFunction(*this); }
    /** A missing value keeps its member; answers whether "maxValue" was read. The effective shape
        mix is not stored. */
    bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream& stream) override;

    Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction& GetCurve() noexcept { return mCurve; }
    const Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction& GetCurve() const noexcept { return mCurve; }
    double GetRectifyFactor() const noexcept { return mRectify; }
    void SetRectifyFactor(double factor) noexcept { mRectify = factor; }
    double GetQuantizerScale() const noexcept { return mQuantizerScale; }
    void SetQuantizerScale(double scale) noexcept { mQuantizerScale = scale; }
    double GetShapeMix() const noexcept { return mShapeMix; }
    void SetShapeMix(double mix) noexcept { mShapeMix = mix; }

private:
    /** The curve, the rectification and the quantizer, before the blend. */
    double Shaped(double x) const noexcept;

    Velmor::Audio::DSP::Functions::CAsymWaveShapingFunction mCurve;
    double mRectify = 1.0;
    double mQuantizerScale = kNoQuantization;
    double mShapeMix = 1.0;
};

} // namespace PluginsFilters
