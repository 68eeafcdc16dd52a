#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IConstCapture.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <memory>

namespace Velmor::DataModel::Objects
{

/** The sources of a value computed from a few model objects: every value change of any source
    runs one command, and the computed value is in one gesture while any source is (begin when
    the first starts, end when the last stops; a detached source's gesture no longer counts).
    Sources are borrowed and attached into numbered slots. Model thread only. */
class CCapturedSources
{
public:
    CCapturedSources(int count, Core::ICommand& onValueChanged, Core::CEventProvider& beginCapture,
                     Core::CEventProvider& endCapture);
    /** Detaches every source. */
    ~CCapturedSources();
    CCapturedSources(const CCapturedSources&) = delete;
    CCapturedSources& operator=(const CCapturedSources&) = delete;

    /** Replaces the source of a slot; null detaches it. */
    template <class TSource>
    void Attach(int slot, TSource* source)
    {
        if (source != nullptr)
            Attach(slot, source->GetValueChangedEventProvider(), source);
        else
            Attach(slot, nullptr, nullptr);
    }
    void DetachAll();
    bool IsCapturing() const noexcept;

private:
    class CSlot;

    void Attach(int slot, Core::IEventProvider* valueChanged, Core::IConstCapture* capture);
    void SetCaptured(CSlot& slot, bool captured);

    Core::ICommand* mOnValueChanged;
    Core::CEventProvider* mBeginCapture;
    Core::CEventProvider* mEndCapture;
    int mCount;
    std::unique_ptr<CSlot[]> mSlots;
};

} // namespace Velmor::DataModel::Objects
