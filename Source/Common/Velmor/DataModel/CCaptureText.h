#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureValue.h"

namespace Velmor::DataModel
{

/** A bare observable text without an info, such as the text a widget shows. Every SetValue
    notifies, even with the same text, so viewers redraw on request. One thread; no lock. */
class CCaptureText : public virtual TICaptureValue<const char*>
{
public:
    explicit CCaptureText(const char* text = nullptr);
    ~CCaptureText() override;
    CCaptureText(const CCaptureText&) = delete;
    CCaptureText& operator=(const CCaptureText&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    /** Never null: the empty text when empty. */
    const char* GetValue() const override { return mText.GetString(); }
    /** Null empties the text. */
    void SetValue(const char* text) override;

    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing; }
    void BeginCapture() override;
    void EndCapture() override;

private:
    Core::CCharString mText;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    bool mCapturing = false;
};

} // namespace Velmor::DataModel
