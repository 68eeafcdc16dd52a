#pragma once

// Magnitude and phase of filter sections as functions of frequency in Hz, drawn as output curves
// on the model side from a copy of a module's coefficients. Sections run
// y = b0·x + b1·x[n−1] + b2·x[n−2] + a1·y[n−1] + a2·y[n−2]: the feedback coefficients carry the
// sign with which they are added. Phases are lags in turns.

#include "Velmor/Math/IFunction.h"

namespace Velmor::Audio::DSP::Functions
{

/** A second-order section; the default passes the signal unchanged. */
class CBiquadFrequencyResponse : public Math::IFunction
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** A missing value takes its default and fails, unless the stream's mode flag keeps it. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double invSampleRate = 0.0;
};

class CBiquadGain final : public CBiquadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";
    const char* GetTypeId() const override { return ClassId; }
    /** Linear gain; frequencies above half the sample rate read the value there. */
    double Evaluate(double frequency) const noexcept override;
    Math::IFunction* Clone() const override { return new CBiquadGain(*this); }
};

class CBiquadPhaseShift final : public CBiquadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";
    const char* GetTypeId() const override { return ClassId; }
    /** Phase lag in turns, between -1 and 1; 0 above half the sample rate. */
    double Evaluate(double frequency) const noexcept override;
    Math::IFunction* Clone() const override { return new CBiquadPhaseShift(*this); }
};

/** A first-order section; all coefficients 0 by default. */
class CMonoQuadFrequencyResponse : public Math::IFunction
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    double b0 = 0.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double invSampleRate = 0.0;
};

class CMonoQuadGain final : public CMonoQuadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double frequency) const noexcept override;
    Math::IFunction* Clone() const override { return new CMonoQuadGain(*this); }
};

class CMonoQuadPhaseShift final : public CMonoQuadFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{48B0C70A-D795-4688-B588-A030C7283963}";
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double frequency) const noexcept override;
    Math::IFunction* Clone() const override { return new CMonoQuadPhaseShift(*this); }
};

/** A feed-forward comb: dry + wet × the input delayed by delay samples. */
class CCombFilterFrequencyResponse : public Math::IFunction
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    double dry = 1.0;
    double wet = 0.0;
    double delay = 0.0;
    double invSampleRate = 0.0;
};

class CCombFilterGain final : public CCombFilterFrequencyResponse
{
public:
    static constexpr const char* ClassId = "{79A2BB67-F753-4ab1-AB12-B4F6B41116AD}";
    const char* GetTypeId() const override { return ClassId; }
    /** Not limited to half the sample rate. */
    double Evaluate(double frequency) const noexcept override;
    Math::IFunction* Clone() const override { return new CCombFilterGain(*this); }
};

} // namespace Velmor::Audio::DSP::Functions
