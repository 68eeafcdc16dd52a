#pragma once

#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/IUpdate.h"
#include "Velmor/Views/Controls/CParamViewerConfig.h"
#include "Velmor/Views/Controls/IParamViewer.h"

namespace Velmor::DataModel::Controls
{

/** The viewer over a read-only parameter object (not owned): keeps the position of the
    object's value, raises value-changed when it moves and mirrors the object's gestures. */
class CBaseParamViewer : public virtual IParamViewer, public virtual Core::IUpdate, public CParamViewerConfig
{
public:
    explicit CBaseParamViewer(IConstParamObject* object = nullptr);
    ~CBaseParamViewer() override;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    IConstParamObject* GetParam() override { return mParam; }
    double GetValue() const override { return mPosition; }
    Core::IConstCapture* GetCapture() override { return &mCaptureMirror; }
    void Update() override { UpdateValue(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing; }

    /** Forgets the object and detaches the info; the mirror keeps its state. */
    void Disconnect() override;
    /** Null disconnects. */
    void Connect(IConstParamObject* object);

protected:
    virtual void UpdateValue();

    /** The own gesture, driven by the editable control. */
    void SetCapturing(bool capturing) noexcept { mCapturing = capturing; }
    Core::CEventProvider& GetOwnBeginCapture() noexcept { return mBeginCapture; }
    Core::CEventProvider& GetOwnEndCapture() noexcept { return mEndCapture; }
    Core::CCapture& GetCaptureMirror() noexcept { return mCaptureMirror; }

private:
    void OnObjectValueChanged() { Update(); }
    void OnConfigChanged() { UpdateValue(); }

    double mPosition = 0.0;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    bool mCapturing = false;
    Core::CCapture mCaptureMirror;
    IConstParamObject* mParam = nullptr;
    Core::CEventProvider mValueChanged;
    Core::TCommand<CBaseParamViewer> mValueListener;
    Core::TCommand<Core::CCapture> mBeginCaptureListener;
    Core::TCommand<Core::CCapture> mEndCaptureListener;
    Core::TCommand<CBaseParamViewer> mConfigListener;
};

} // namespace Velmor::DataModel::Controls
