#pragma once

#include "Velmor/Core/Storage/Array.h"

namespace Velmor::Audio::DSP::Algorithm
{

/** The memories of one biquad section: x[n-1], x[n-2], y[n-1], y[n-2]. */
struct SBiquadState
{
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

/** The memories of one first-order section: x[n-1], y[n-1]. */
struct SFirstOrderState
{
    double x1 = 0.0;
    double y1 = 0.0;
};

/** One channel's filter memories of a cascade of order / 2 biquads and an optional first-order
    section. Sized off the audio thread; SetOrder within the capacity allocates nothing. */
class CBiquadCascadeState
{
public:
    explicit CBiquadCascadeState(int order = 0) { SetOrderAndClear(order); }

    /** A new design's order while audio runs: surviving sections keep their memories (no click),
        new ones start at zero; the first-order memory is cleared when the order becomes odd and
        larger. The order it has changes nothing: every design of a moving frequency asks again,
        and that case stays in line. */
    void SetOrder(int order)
    {
        if (order != mOrder || mSections.GetCount() != order / 2)
            ChangeOrder(order);
    }
    /** order / 2 sections, every memory zeroed; the capacity is trimmed when shrinking. */
    void SetOrderAndClear(int order);

    int GetOrder() const noexcept { return mOrder; }
    int GetSectionsCount() const noexcept { return mSections.GetCount(); }
    SBiquadState& GetSection(int index) noexcept { return mSections[index]; }
    const SBiquadState& GetSection(int index) const noexcept { return mSections[index]; }
    SFirstOrderState& GetFirstOrder() noexcept { return mFirstOrder; }
    const SFirstOrderState& GetFirstOrder() const noexcept { return mFirstOrder; }

private:
    void ChangeOrder(int order);

    Core::Array<SBiquadState> mSections;
    SFirstOrderState mFirstOrder;
    int mOrder = 0;
};

} // namespace Velmor::Audio::DSP::Algorithm
