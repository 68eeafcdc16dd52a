#pragma once

#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/Events/CEventProvider.h"

#include <memory>

namespace Velmor::DataModel::Detail
{

/** The value-changed event and the capture state of a value wrapper: the ones handed in
    (borrowed), else its own: an event that fires only after writes through the writable form,
    and a private CCapture. */
class CValueWrapperEvents
{
public:
    CValueWrapperEvents(Core::IEventProvider* valueChanged, Core::IConstCapture* capture)
        : mValueChanged(valueChanged), mCapture(capture)
    {
        if (mValueChanged == nullptr)
        {
            mOwnEvent = std::make_unique<Core::CEventProvider>();
            mValueChanged = mOwnEvent.get();
        }
        if (mCapture == nullptr)
        {
            mOwnCapture = std::make_unique<Core::CCapture>();
            mCapture = mOwnCapture.get();
        }
    }
    CValueWrapperEvents(const CValueWrapperEvents&) = delete;
    CValueWrapperEvents& operator=(const CValueWrapperEvents&) = delete;

    Core::IEventProvider* GetValueChanged() const noexcept { return mValueChanged; }
    Core::IConstCapture& GetCapture() const noexcept { return *mCapture; }
    /** The wrapper's own provider, or null when one was handed in. */
    Core::CEventProvider* GetOwnEvent() const noexcept { return mOwnEvent.get(); }
    Core::CCapture* GetOwnCapture() const noexcept { return mOwnCapture.get(); }

private:
    std::unique_ptr<Core::CEventProvider> mOwnEvent;
    std::unique_ptr<Core::CCapture> mOwnCapture;
    Core::IEventProvider* mValueChanged;
    Core::IConstCapture* mCapture;
};

} // namespace Velmor::DataModel::Detail
