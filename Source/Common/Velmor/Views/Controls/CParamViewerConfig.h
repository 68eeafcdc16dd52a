#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/IParamViewerConfig.h"

namespace Velmor::DataModel::Controls
{

/** The viewer configuration value: follows a parameter info (not owned) until disconnected,
    keeping a cached copy of its range. Positions counts are computed in 64 bits and saturate at
    the largest int. [main thread] */
class CParamViewerConfig : public virtual IParamViewerConfig, public virtual Core::IDisconnect
{
public:
    explicit CParamViewerConfig(const Objects::IConstParamInfo* info = nullptr);
    ~CParamViewerConfig() override;
    CParamViewerConfig(const CParamViewerConfig&) = delete;
    CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;

    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return mReverse; }
    Core::IEventProvider* GetReverseEventProvider() override { return &mReverseChanged; }

    const Objects::IConstParamInfo* GetParamInfo() const override { return mInfo; }
    void SetResponseCurve(Objects::EParamValueCurve curve) override;
    void SetResponseFunctions(const Math::IFunction* curve, const Math::IFunction* inverse) override;
    void SetLogScale(bool logScale) override;
    void SetUseParameterCurve(bool use) override;
    void SetZoom(double zoom) override;
    double GetZoom() const override { return mZoom; }
    void SetOffset(double offset) override;
    double GetOffset() const override { return mOffset; }
    void SetPositionsZoomEnabled(bool enabled) override;
    bool IsPositionsZoomEnabled() const override { return mPositionsZoomEnabled; }
    void SetPositionsZoomBaseFactor(int factor) override;
    void SetMaxPositionsZoom(int maximum) override;
    void SetPositionsCount(int count) override;
    int GetPositionsCount() const override { return mPositionsCount; }
    int GetZoomedPositionsCount() const override;
    double GetVisiblePositionsCount() const override;
    void ResetPositionsCount() override;
    double GetDefaultPosition(bool clamp) const override;
    double GetMinPosition(bool clamp) const override;
    double GetMaxPosition(bool clamp) const override;
    double ValueToPosition(bool clamp, double value) const override;
    double PositionToValue(double position) const override;
    Core::IEventProvider* GetConfigChangedEventProvider() override { return &mConfigChanged; }
    Core::IEventProvider* GetZoomChangedEventProvider() override { return &mZoomChanged; }
    Core::IEventProvider* GetOffsetChangedEventProvider() override { return &mOffsetChanged; }
    Core::IEventProvider* GetParamInfoChangedEventProvider() override { return &mParamInfoChanged; }

    /** Stops following the info; the cached range and the positions count stay. No event. */
    void Disconnect() override;

    /** Follows the info (by reference: never null). */
    void Connect(const Objects::IConstParamInfo& info) { SetParamInfo(&info); }
    /** Null only detaches. */
    void SetParamInfo(const Objects::IConstParamInfo* info);

    /** The natural count of positions of a parameter: the integer values of an integer range
        (saturating at the largest int), 2 for two-state types, -1 otherwise. */
    static int NaturalPositionsCount(const Objects::IConstParamInfo& info) noexcept;

protected:
    virtual void ApplyPositionsCount(int count);
    /** The positions-zoom factor, not truncated. */
    double PositionsZoomFactor() const noexcept;

private:
    void UpdateRange();

    int mPositionsCount = -1;
    bool mReverse = false;
    bool mLogScale = false;
    const Objects::IConstParamInfo* mInfo = nullptr;
    Core::CEventProvider mReverseChanged;
    Core::CEventProvider mZoomChanged;
    Core::CEventProvider mOffsetChanged;
    Core::CEventProvider mConfigChanged;
    Core::CEventProvider mParamInfoChanged;
    const Math::IFunction* mCurve = nullptr;
    const Math::IFunction* mInverse = nullptr;
    double mZoom = 1.0;
    double mOffset = 0.0;
    double mPositionsZoomBaseFactor = 1.0;
    double mMaxPositionsZoom = -1.0;
    double mMin = 0.0;
    double mMax = 0.0;
    double mInverseRange = 0.0;
    double mInverseLogRatio = 0.0;
    double mRatio = 0.0;
    double mZoomOffsetTerm = 0.0;
    double mInverseZoom = 1.0;
    Core::TCommand<CParamViewerConfig> mInfoListener;
    bool mPositionsZoomEnabled = false;
    bool mUseParameterCurve = true;
};

} // namespace Velmor::DataModel::Controls
