#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/ControlTypes.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"

namespace Velmor::DataModel::Controls
{

/** A read-only string object standing in front of whichever string object is connected (not
    owned), so that a widget keeps one object while the skin connects and disconnects the real
    one. Without a connection the text is null and the info an empty default. */
class CBaseStringViewer : public virtual IConstStringObject
{
public:
    explicit CBaseStringViewer(IConstStringObject* object = nullptr);
    ~CBaseStringViewer() override;
    CBaseStringViewer(const CBaseStringViewer&) = delete;
    CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    const char* GetValue() const override { return mString != nullptr ? mString->GetValue() : nullptr; }
    const Objects::IConstStringInfo& GetInfo() const override;
    const IConstObjectInfo& GetObjectInfo() const override { return GetInfo(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing; }

    /** Null disconnects (no event). A new object raises value-changed when its text differs. */
    void Connect(IConstStringObject* object);

protected:
    bool mCapturing = false;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;

private:
    void OnValueChanged() { mValueChanged.Notify(); }

    Core::CEventProvider mValueChanged;
    IConstStringObject* mString = nullptr;
    Core::TCommand<CBaseStringViewer> mValueListener;
    Objects::CStringInfo mDefaultInfo;
};

} // namespace Velmor::DataModel::Controls
