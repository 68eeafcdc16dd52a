#pragma once

#include "Velmor/Core/TIConnect.h"
#include "Velmor/Views/Controls/CBaseParamViewer.h"
#include "Velmor/Views/Controls/IParamControl.h"

namespace Velmor::DataModel::Controls
{

/** The parameter control of knobs, sliders, buttons and text fields. A gesture still open when
    the control is disconnected, connected elsewhere or destroyed is ended, so that the host
    never stays in an edit begun by a skin that closed mid-drag. */
class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<IParamObject*>
{
public:
    explicit CParamControl(IParamObject* object = nullptr);
    ~CParamControl() override;

    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    void Connect(IParamObject* object) override;
    void BeginCapture() override;
    void SetValue(double position) override;
    void ResetToDefault() override;
    void EndCapture() override;
    IParamObject* GetParam() override { return mWritable; }
    double GetLargeStepFactor() const override { return mLargeStepFactor; }
    void SetPositionsZoomed(bool zoomed) override;
    bool IsPositionsZoomed() const override { return mPositionsZoomed; }
    void SetPositionsZoomFactor(int factor) override;
    int GetPositionsZoomFactor() const override { return mPositionsZoomFactor; }
    Core::ICapture* GetCapture() override { return &GetCaptureMirror(); }
    void Disconnect() override;

private:
    bool mEnabled = true;
    Core::CEventProvider mEnabledChanged;
    IParamObject* mWritable = nullptr;
    double mLargeStepFactor = 5.0;
    int mPositionsZoomFactor = 10;
    bool mPositionsZoomed = false;
};

} // namespace Velmor::DataModel::Controls
