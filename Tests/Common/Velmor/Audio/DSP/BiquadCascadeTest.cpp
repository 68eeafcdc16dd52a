/*
 * Checks how a filter order splits into second-order sections plus an optional first-order stage,
 * which memories of a cascade state survive a change of order, and how the Butterworth processor
 * runs samples through both. Process works on the state passed to it, here one handed out by
 * GetState, and moves the memories inside it. The coefficients are simple enough to work each
 * expected output out by hand.
 */
#include "Velmor/Audio/DSP/Algorithm/ButterworthFilterProc.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmor::Audio::DSP::Algorithm;

TEST(BiquadFiltersCascadeProc, OrderGivesSectionsAndOddFlag)
{
    const struct
    {
        int order, sections, odd;
    } cases[] = {{5, 2, 1}, {4, 2, 0}, {1, 0, 1}, {0, 0, 0}};
    // Order 5 gives 5 / 2 = 2 sections and a remainder of 1 for the flag; order 1 has no section,
    // only the flag.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.order);
        const BiquadFiltersCascadeProc<double> cascade(c.order);
        EXPECT_EQ(cascade.GetSections().GetCount(), c.sections);
        EXPECT_EQ(cascade.mOdd, c.odd);
        EXPECT_EQ(CBiquadCascadeState(c.order).GetSectionsCount(), c.sections);
    }
}

TEST(CBiquadCascadeState, SetOrderKeepsSurvivingMemories)
{
    const struct
    {
        int from, to;
        // True only where an even order turns odd, 4 to 5: the first-order stage comes into use
        // and must not start from the stale 7.
        bool firstOrderCleared;
    } cases[] = {{4, 6, false},
                 {4, 5, true},
                 {6, 4, false},
                 {5, 3, false},
                 // The order it has, as every redesign of a moving frequency asks: nothing moves.
                 {5, 5, false},
                 {4, 4, false},
                 {0, 0, false},
                 {0, -3, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CBiquadCascadeState state(c.from);
        // Each section gets a mark of its own, so a section that was moved shows as well as one
        // that was cleared.
        for (int s = 0; s < state.GetSectionsCount(); ++s)
            state.GetSection(s).y1 = s + 1.0;
        state.GetFirstOrder().y1 = 7.0;
        state.SetOrder(c.to);
        // A negative order counts as 0.
        const int to = std::max(c.to, 0);
        ASSERT_EQ(state.GetSectionsCount(), to / 2);
        EXPECT_EQ(state.GetOrder(), to);
        for (int s = 0; s < std::min(c.from, to) / 2; ++s)
            EXPECT_EQ(state.GetSection(s).y1, s + 1.0);
        if (to / 2 > c.from / 2)
        {
            EXPECT_EQ(state.GetSection(to / 2 - 1).y1, 0.0);
        }
        EXPECT_EQ(state.GetFirstOrder().y1, c.firstOrderCleared ? 0.0 : 7.0);
    }
}

TEST(CBiquadCascadeState, SetOrderAndClearZeroesEverything)
{
    CBiquadCascadeState state(4);
    state.GetSection(1).x2 = 1.0;
    state.GetFirstOrder().x1 = 1.0;
    state.SetOrderAndClear(4);
    EXPECT_EQ(state.GetSection(1).x2, 0.0);
    EXPECT_EQ(state.GetFirstOrder().x1, 0.0);
}

TEST(ButterworthFilterProc, CopiesFilterIndependentlyAndFlushTinyOutputs)
{
    ButterworthFilterProc<double> filter(1, 2);
    filter.GetSections()[0] = {0.5, 0.0, 0.0, 0.5, 0.0}; // y = 0.5 x + 0.5 y[n-1]
    ButterworthFilterProc<double> copy(filter);
    // 0.5 · 1 = 0.5, then 0.5 · 0 + 0.5 · 0.5 = 0.25 from the fed-back output.
    EXPECT_EQ(filter.Process(filter.GetState(0), 1.0), 0.5);
    EXPECT_EQ(filter.Process(filter.GetState(0), 0.0), 0.25);
    // The copy's memory did not move with the source's.
    EXPECT_EQ(copy.Process(copy.GetState(0), 1.0), 0.5);

    ButterworthFilterProc<double> decay(1, 2);
    decay.GetSections()[0] = {1.0, 0.0, 0.0, 0.0, 0.0};
    // 1e-308 lies below the smallest normal double, about 2.2e-308; the section itself would pass
    // it unchanged.
    EXPECT_EQ(decay.Process(decay.GetState(0), 1e-308), 0.0);
    EXPECT_EQ(decay.GetState(0).GetSection(0).y1, 0.0);
}

TEST(ButterworthFilterProc, WeightsBlendTheLastSectionAndTheFirstOrder)
{
    ButterworthFilterProc<double> filter(1, 3);
    filter.GetSections()[0] = {2.0, 0.0, 0.0, 0.0, 0.0};
    filter.mLastWeight = 0.5;        // 0.5·x + 2·(0.5·x) = 1.5·x
    filter.mFirstOrder[0] = 3.0;     // first order: 3·x
    filter.mFirstOrderWeight = 0.25; // 0.75·y + 3·(0.25·y) = 1.5·y
    EXPECT_DOUBLE_EQ(filter.Process(filter.GetState(0), 1.0), 2.25);
}
