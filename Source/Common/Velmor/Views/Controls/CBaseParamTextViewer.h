#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IUpdate.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/IParamTextViewer.h"
#include "Velmor/DataModel/Objects/ValueText/CParamDataToText.h"

namespace Velmor::DataModel::Controls
{

/** Keeps the text of a read-only parameter object (not owned) up to date through a converter
    of its own ("{text_value} {unit}"; "%.1f", or "%.0f" for integer and two-state parameters
    given at construction). */
class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate
{
public:
    explicit CBaseParamTextViewer(IConstParamObject* object = nullptr);
    ~CBaseParamTextViewer() override;
    CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
    CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    const char* GetValue() const override { return mText.GetString(); }
    IConstParamObject* GetParam() override { return mParam; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mParam != nullptr && mParam->IsCapturing(); }
    void Update() override;
    void Disconnect() override { Connect(nullptr); }
    /** Null disconnects and keeps the text. */
    void Connect(IConstParamObject* object);

    /** For the skin's text-format attributes. */
    Objects::CParamDataToText& GetConverter() noexcept { return mConverter; }

protected:
    /** Stores a text without an event. */
    void StoreText(const char* text) { mText = text; }
    void RaiseValueChanged() { mValueChanged.Notify(); }

private:
    void OnBeginCapture() { mBeginCapture.Notify(); }
    void OnEndCapture() { mEndCapture.Notify(); }
    void OnInfoChanged();
    void OnValueChanged() { Update(); }

    Objects::CParamDataToText mConverter;
    Core::CCharString mText;
    IConstParamObject* mParam = nullptr;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Core::TCommand<CBaseParamTextViewer> mValueListener;
    Core::TCommand<CBaseParamTextViewer> mBeginCaptureListener;
    Core::TCommand<CBaseParamTextViewer> mEndCaptureListener;
    Core::TCommand<CBaseParamTextViewer> mInfoListener;
    Core::TCommand<CBaseParamTextViewer> mConverterListener;
};

} // namespace Velmor::DataModel::Controls
