/*
 * Resizes one channel's filter memories, keeping what survives for a running filter or zeroing
 * everything for a fresh start.
 */
#include "Velmor/Audio/DSP/Algorithm/CBiquadCascadeState.h"

#include <algorithm>

namespace Velmor::Audio::DSP::Algorithm
{

void CBiquadCascadeState::ChangeOrder(int order)
{
    order = std::max(order, 0);
    mSections.SetCount(order / 2);
    // Order 4 to 5 clears the first-order memory; 5 to 3 keeps it, since that section was already
    // running.
    if ((order & 1) != 0 && order > mOrder)
        mFirstOrder = SFirstOrderState();
    mOrder = order;
}

void CBiquadCascadeState::SetOrderAndClear(int order)
{
    order = std::max(order, 0);
    const int sections = order / 2;
    mSections.SetCount(sections);
    if (mSections.GetCapacity() > sections)
        mSections.SetCapacity(sections);
    for (int i = 0; i < sections; ++i)
        mSections[i] = SBiquadState();
    mFirstOrder = SFirstOrderState();
    mOrder = order;
}

} // namespace Velmor::Audio::DSP::Algorithm
