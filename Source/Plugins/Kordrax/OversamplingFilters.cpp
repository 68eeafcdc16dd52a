/*
 * Halves or doubles a sample rate with halfband filters made of two parallel chains of allpass
 * sections, whose sum, with one chain delayed by a sample, forms the lowpass. Process runs the
 * filter sample by sample at the high rate, while Interpolate and Decimate handle a pair of
 * high-rate samples per call and run each chain once. Coefficients belong to the filter and
 * history to a ChannelState, so one design serves many channels. A stage joins an upward and a
 * downward filter, and the bank holds a row of stages. Setup sizes the states for the order and
 * must come before processing.
 */
#include "Plugins/Kordrax/COversamplingFilterBank.h"
#include "Plugins/Kordrax/COversamplingStage.h"
#include "Plugins/Kordrax/CPolyphaseHalfbandFilter.h"

#include <algorithm>

namespace PluginsFilters
{

namespace
{

// Coefficients of the two paths. Rows below the highest order leave their tail at zero, and the
// order passed along with the row keeps that tail from being used.
struct SRow
{
    double a[CPolyphaseHalfbandFilter::kMaxOrder];
    double b[CPolyphaseHalfbandFilter::kMaxOrder];
};

// Row k is order k + 1.
constexpr SRow kSteep[] = {
    {{0.23647102099689224}, {0.7145421497126001}},
    {{0.12073211751675449, 0.6632020224193995}, {0.3903621872345006, 0.890786832653497}},
    {{0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
     {0.40056789819445626, 0.8204163891923343, 0.9763114515836773}},
    {{0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471},
     {0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075}},
    {{0.051457617441190984, 0.35978656070567017, 0.6725475931034693, 0.8590884928249939, 0.9540209867860787},
     {0.18621906251989334, 0.529951372847964, 0.7810257527489514, 0.9141815687605308, 0.985475023014907}},
    {{0.036681502163648017, 0.2746317593794541, 0.5610989697879195, 0.769741833862266, 0.8922608180038789,
      0.962094548378084},
     {0.13654762463195771, 0.42313861743656667, 0.6775400499741616, 0.839889624849638, 0.9315419599631839,
      0.9878163707328971}},
};

// Has the same layout as kSteep, with coefficients further from 1: the largest at order 6 is about
// 0.960 here against 0.988. Poles nearer the unit circle make a narrower transition, so this
// table's is wider. Order 1 is the same in both.
constexpr SRow kGentle[] = {
    {{0.23647102099689224}, {0.7145421497126001}},
    {{0.07986642623635751, 0.5453536510711322}, {0.28382934487410993, 0.8344118914807379}},
    {{0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
     {0.21597144456092948, 0.6043586264658363, 0.9238861386532906}},
    {{0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
     {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}},
    {{0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995, 0.860015542499582},
     {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808, 0.9524772837866754}},
    {{0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
      0.8821858402078155},
     {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348, 0.8037808679411123,
      0.9599687404800694}},
};

// Gives a filter a valid array to point at before any design. A zero coefficient turns a section
// into a plain two-sample delay.
constexpr double kZeros[CPolyphaseHalfbandFilter::kMaxOrder] = {};

/** y[t] = a·(x[t] − y[t−2]) + x[t−2] over the first count sections. */
inline double RunAllpassChain(const double* coefficients, int count, CPolyphaseHalfbandFilter::SectionState* sections,
                              double v) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        CPolyphaseHalfbandFilter::SectionState& s = sections[k];
        // The history is shifted oldest first, so that x2 and y2 hold the values from two samples
        // ago when the formula reads them. With a coefficient of 0.25, an impulse of 1 gives 0.25,
        // 0, then 0.25 * (0 - 0.25) + 1 = 0.9375.
        s.x2 = s.x1;
        s.x1 = s.x0;
        s.x0 = v;
        s.y2 = s.y1;
        s.y1 = s.y0;
        // The flushed value is both stored and passed on, so feedback and the next section see the
        // same number.
        v = CPolyphaseHalfbandFilter::FlushToZero((v - s.y2) * coefficients[k] + s.x2);
        s.y0 = v;
    }
    return v;
}

void SizeState(CPolyphaseHalfbandFilter::ChannelState& state, int sections)
{
    state.sectionsA.SetCount(sections);
    state.sectionsB.SetCount(sections);
}

} // namespace

// The coefficient count is capped at kMaxOrder because kZeros has no more entries; the state size
// is only kept from going negative.
CPolyphaseHalfbandFilter::CPolyphaseHalfbandFilter(int channelsCount, int sectionsCount)
    : mCoefficientsA(kZeros, std::clamp(sectionsCount, 0, kMaxOrder)),
      mCoefficientsB(kZeros, std::clamp(sectionsCount, 0, kMaxOrder))
{
    sectionsCount = std::max(sectionsCount, 0);
    mChannelStates.SetCount(std::max(channelsCount, 0));
    for (int c = 0; c < mChannelStates.GetCount(); ++c)
        SizeState(mChannelStates[c], sectionsCount);
}

// Selects a table row without touching channel states, so raising the order needs states sized to
// match. Order 7 or -1 becomes 4, and so does 0 when gentle; a steep 0 means no sections. The
// steepness is remembered for SetOrder.
void CPolyphaseHalfbandFilter::Design(int order, bool steep) noexcept
{
    mSteep = steep;
    // Callers ask for 1 to 6; a negative order is read like any other order outside the tables.
    if (order > kMaxOrder || order < 0 || (order == 0 && !steep))
        order = 4;
    // The table's row itself, read where it is: nothing is copied or allocated.
    if (order == 0)
    {
        // With empty chains both paths pass the input through, and Process reduces to (x[t] +
        // x[t-1]) times the gain.
        mCoefficientsA = CCoefficients(kZeros, 0);
        mCoefficientsB = CCoefficients(kZeros, 0);
        return;
    }
    const SRow& row = (steep ? kSteep : kGentle)[order - 1];
    mCoefficientsA = CCoefficients(row.a, order);
    mCoefficientsB = CCoefficients(row.b, order);
}

void CPolyphaseHalfbandFilter::SetOrder(int order) noexcept
{
    Design(order, mSteep);
}

void CPolyphaseHalfbandFilter::Process(ChannelState& state, double& sample) const noexcept
{
    // States sized below the design (never the case after Setup) run the sections they have.
    const int n = std::min(mCoefficientsA.GetCount(), state.sectionsA.GetCount());
    const int m = std::min(mCoefficientsB.GetCount(), state.sectionsB.GetCount());
    const double in = sample;
    const double a = RunAllpassChain(mCoefficientsA.GetData(), n, state.sectionsA.GetData(), in);
    // Uses path B's output from the previous call, so it must run before delayedB is overwritten
    // below. That one-sample delay is what makes the sum of the paths a halfband lowpass.
    sample = FlushToZero((a + state.delayedB) * mOutputGain);
    state.delayedB = FlushToZero(RunAllpassChain(mCoefficientsB.GetData(), m, state.sectionsB.GetData(), in));
}

// Doubles the rate: of the zero-stuffed signal each output sample needs one path only, so both
// paths take the same x, path A yields the first sample and path B the second.
void CPolyphaseHalfbandFilter::Interpolate(ChannelState& state, double x, double& first, double& second) const noexcept
{
    // Orders 1 to 6 go to versions with the section count fixed at compile time; any other result
    // falls through to the loop below.
    switch (PairOrder(state))
    {
    case 1: return InterpolateFixed<1>(state, x, first, second);
    case 2: return InterpolateFixed<2>(state, x, first, second);
    case 3: return InterpolateFixed<3>(state, x, first, second);
    case 4: return InterpolateFixed<4>(state, x, first, second);
    case 5: return InterpolateFixed<5>(state, x, first, second);
    case 6: return InterpolateFixed<6>(state, x, first, second);
    default: break;
    }
    // No sections, or states sized below the design (never the case after Setup).
    const int n = std::min(mCoefficientsA.GetCount(), state.sectionsA.GetCount());
    const int m = std::min(mCoefficientsB.GetCount(), state.sectionsB.GetCount());
    const SPathOutputs outputs = RunPathsFlushing(n, m, mCoefficientsA.GetData(), mCoefficientsB.GetData(),
                                                  state.sectionsA.GetData(), state.sectionsB.GetData(), x, x);
    const double a = outputs.a;
    const double b = FlushTiny(outputs.b);
    const double gain = mOutputGain;
    first = FlushTiny(gain == 1.0 ? a : (a + state.delayedB) * gain);
    second = FlushTiny(gain == 1.0 ? b : b * gain);
    // Path B's output has already been returned as the second sample, so nothing is left to carry
    // into the next call.
    state.delayedB = 0.0;
}

// Halves the rate: path A gets the first sample and path B the second, and the result adds path
// B's output from the previous pair. This matches what Process would give at the first sample of
// each pair, without computing the discarded one.
double CPolyphaseHalfbandFilter::Decimate(ChannelState& state, double first, double second) const noexcept
{
    switch (PairOrder(state))
    {
    case 1: return DecimateFixed<1>(state, first, second);
    case 2: return DecimateFixed<2>(state, first, second);
    case 3: return DecimateFixed<3>(state, first, second);
    case 4: return DecimateFixed<4>(state, first, second);
    case 5: return DecimateFixed<5>(state, first, second);
    case 6: return DecimateFixed<6>(state, first, second);
    default: break;
    }
    const int n = std::min(mCoefficientsA.GetCount(), state.sectionsA.GetCount());
    const int m = std::min(mCoefficientsB.GetCount(), state.sectionsB.GetCount());
    const double previousB = state.delayedB;
    const SPathOutputs outputs = RunPathsFlushing(n, m, mCoefficientsA.GetData(), mCoefficientsB.GetData(),
                                                  state.sectionsA.GetData(), state.sectionsB.GetData(), first, second);
    state.delayedB = FlushTiny(outputs.b);
    return FlushTiny((outputs.a + previousB) * mOutputGain);
}

// One step here spans two high-rate samples, so x1 and y1 take the place that x2 and y2 have in
// RunAllpassChain. The two use the same fields for values of different age; a channel that
// switches between Process and the pair methods needs ResetChannel first.
CPolyphaseHalfbandFilter::SPathOutputs CPolyphaseHalfbandFilter::RunPathsFlushing(int n, int m, const double* ca,
                                                                                  const double* cb, SectionState* sa,
                                                                                  SectionState* sb, double a,
                                                                                  double b) noexcept
{
    double va = a;
    double vb = b;
    // Sections that both paths have run side by side, then the longer path finishes alone. With n
    // = 4 and m = 2, two steps are shared and two belong to path A.
    const int both = std::min(n, m);
    for (int k = 0; k < both; ++k)
    {
        const double ya = FlushTiny((va - sa[k].y1) * ca[k] + sa[k].x1);
        const double yb = FlushTiny((vb - sb[k].y1) * cb[k] + sb[k].x1);
        // The old input and output are replaced only after both new outputs are computed from
        // them.
        sa[k].x1 = va;
        sa[k].y1 = ya;
        sb[k].x1 = vb;
        sb[k].y1 = yb;
        va = ya;
        vb = yb;
    }
    for (int k = both; k < n; ++k)
    {
        const double ya = FlushTiny((va - sa[k].y1) * ca[k] + sa[k].x1);
        sa[k].x1 = va;
        sa[k].y1 = ya;
        va = ya;
    }
    for (int k = both; k < m; ++k)
    {
        const double yb = FlushTiny((vb - sb[k].y1) * cb[k] + sb[k].x1);
        sb[k].x1 = vb;
        sb[k].y1 = yb;
        vb = yb;
    }
    return {va, vb};
}

// Clears the history but keeps the number of sections, so the channel can go on with the same
// design.
void CPolyphaseHalfbandFilter::ResetChannel(ChannelState& state) noexcept
{
    for (int k = 0; k < state.sectionsA.GetCount(); ++k)
        state.sectionsA[k] = SectionState();
    for (int k = 0; k < state.sectionsB.GetCount(); ++k)
        state.sectionsB[k] = SectionState();
    state.delayedB = 0.0;
}

COversamplingStage::COversamplingStage()
    : up(1, CPolyphaseHalfbandFilter::kMaxOrder), down(1, CPolyphaseHalfbandFilter::kMaxOrder)
{
    // At DC each allpass chain has gain 1, and Interpolate returns each path on its own, so unity
    // gain keeps a constant input at its level. A gain of 0.5 would halve it.
    up.SetOutputGain(1.0);
}

// The channel states must exist before their sections can be sized, hence the counts first.
// Clearing old history is left to Reset.
void COversamplingStage::Setup(int order, int channels)
{
    channels = std::max(channels, 0);
    up.GetChannelStates().SetCount(channels);
    down.GetChannelStates().SetCount(channels);
    for (CPolyphaseHalfbandFilter* filter : {&up, &down})
    {
        filter->SetOrder(order);
        auto& states = filter->GetChannelStates();
        for (int c = 0; c < states.GetCount(); ++c)
            SizeState(states[c], std::max(order, 0));
    }
    channelsCount = channels;
}

void COversamplingStage::Reset() noexcept
{
    for (CPolyphaseHalfbandFilter* filter : {&up, &down})
    {
        auto& states = filter->GetChannelStates();
        for (int c = 0; c < states.GetCount(); ++c)
            CPolyphaseHalfbandFilter::ResetChannel(states[c]);
    }
}

// Every stage gets sections for the highest order in both directions.
COversamplingFilterBank::COversamplingFilterBank(int channels, int maxStages)
{
    maxStages = std::max(maxStages, 0);
    mStages.SetCount(maxStages);
    for (int s = 0; s < maxStages; ++s)
        mStages[s].Setup(CPolyphaseHalfbandFilter::kMaxOrder, channels);
}

// Stages that already existed are set up again as well, since the channel count may have changed.
void COversamplingFilterBank::Setup(int channels, int stagesCount)
{
    mStages.SetCount(std::max(stagesCount, 0));
    for (int s = 0; s < mStages.GetCount(); ++s)
        mStages[s].Setup(CPolyphaseHalfbandFilter::kMaxOrder, channels);
}

// With a capacity of 2, a request for 3 gives 2 and -1 gives 0. A stage that comes back into use
// still has its earlier history unless it is reset.
void COversamplingFilterBank::SetStageCount(int count) noexcept
{
    // Within the capacity SetCount only moves the count of a bank whose stages stay constructed.
    count = std::clamp(count, 0, mStages.GetCapacity());
    (void)mStages.SetCount(count);
}

} // namespace PluginsFilters
