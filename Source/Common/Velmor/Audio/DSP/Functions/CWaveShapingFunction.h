#pragma once

#include "Velmor/Math/IFunction.h"

namespace Velmor::Audio::DSP::Functions
{

/** A transfer curve of one polarity: a lower segment through the origin, a middle segment and an
    upper segment, joined by parabolic soft knees. Evaluated per sample on the audio thread;
    SetShape runs there too, between blocks. The default is the identity. */
class CWaveShapingFunction : public Math::IFunction
{
public:
    static constexpr const char* ClassId = "{F85A01EE-14A2-433e-B0B0-1C0D7E087306}";
    static constexpr const char* InterfaceId = ClassId;
    static constexpr const char* InterfaceName = "Audio::DSP::Functions::CWaveShapingFunction";

    CWaveShapingFunction() noexcept { UpdateCoefficients(); }
    CWaveShapingFunction(const CWaveShapingFunction&) noexcept = default;
    CWaveShapingFunction& operator=(const CWaveShapingFunction&) noexcept = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const noexcept override;
    Math::IFunction* Clone() const override { return new CWaveShapingFunction(*this); }
    /** A missing value keeps the current one (and fails); the knee coefficients follow. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** The curve through the lower point and the upper point, reaching outputAtOne at input 1;
        an x that differs from its y is multiplied by xScale; smoothing sizes the knees. */
    void SetShape(double lowerX, double lowerY, double upperX, double upperY, double smoothing, double xScale,
                  double outputAtOne) noexcept;

    double GetUpperKnee() const noexcept { return mUpKnee; }
    double GetLowerKnee() const noexcept { return mDownKnee; }
    double GetUpperRatio() const noexcept { return mUpRatio; }
    double GetMiddleRatio() const noexcept { return mMidRatio; }
    double GetLowerRatio() const noexcept { return mDownRatio; }

private:
    void UpdateCoefficients() noexcept;

    double mUpKnee = 0.0;
    double mDownKnee = 0.0;
    double mXUp = 1.0;
    double mYUp = 1.0;
    double mUpRatio = 1.0;
    double mMidRatio = 1.0;
    double mXDown = 1.0;
    double mYDown = 0.0;
    double mDownRatio = 1.0;
    double mUpKneeCoeffs[2] = {};
    double mDownKneeCoeffs[2] = {};
};

} // namespace Velmor::Audio::DSP::Functions
