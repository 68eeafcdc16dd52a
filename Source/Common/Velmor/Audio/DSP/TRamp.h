#pragma once

#include <array>
#include <cstdint>

namespace Velmor::Audio::DSP
{

/** The bits of a TRamp's parameters that move geometrically. */
template <class... Indices>
constexpr std::uint64_t GeometricAt(Indices... indices) noexcept
{
    return (std::uint64_t{0} | ... | (std::uint64_t{1} << indices));
}

/** N parameters moving sample by sample through a block. Slot 0 holds the values, slot 1 their
    per-sample increments and slot 2 the increments of slot 1 (a ramp that bends). A parameter
    whose bit is set in Geometric moves by factors (a straight line in decibels), the others by
    sums. Nothing here allocates or throws: it runs on the audio thread. */
template <class T, int N, std::uint64_t Geometric = 0>
class TRamp
{
public:
    static_assert(N > 0 && N <= 64);
    static constexpr int kSlots = 3;

    static constexpr bool IsGeometric(int index) noexcept { return ((Geometric >> index) & 1u) != 0; }
    /** What leaves a value where it is: 1 for a factor, 0 for a sum. */
    static constexpr T Neutral(int index) noexcept { return IsGeometric(index) ? T(1) : T(0); }

    /** Every value and increment neutral. */
    constexpr TRamp() noexcept
    {
        for (auto& slot : mSlots)
            for (int i = 0; i < N; ++i)
                slot[static_cast<std::size_t>(i)] = Neutral(i);
    }
    /** The start values, with neutral increments. */
    constexpr explicit TRamp(const std::array<T, N>& values) noexcept : TRamp() { mSlots[0] = values; }

    static constexpr int kCount = N;

    T operator[](int index) const noexcept { return mSlots[0][static_cast<std::size_t>(index)]; }
    const T* GetValues() const noexcept { return mSlots[0].data(); }
    /** Slot 0: the values; 1 and 2: their increments. [any thread] */
    const std::array<T, N>& GetSlot(int slot) const noexcept { return mSlots[static_cast<std::size_t>(slot)]; }
    /** Every value at once, as slot 0. */
    void SetValues(const std::array<T, N>& values) noexcept { mSlots[0] = values; }

    /** Slot 0 sets the value, slots 1 and 2 the increments; any other slot is ignored. */
    void Set(int slot, int index, T value) noexcept
    {
        if (slot >= 0 && slot < kSlots && index >= 0 && index < N)
            mSlots[static_cast<std::size_t>(slot)][static_cast<std::size_t>(index)] = value;
    }

    /** One sample's step: slot folds into slot − 1 for every parameter. Slots other than 1 and 2
        do nothing. Stepping slot 2 before slot 1 bends the ramp. */
    void Step(int slot) noexcept
    {
        if (slot < 1 || slot >= kSlots)
            return;
        T* values = mSlots[static_cast<std::size_t>(slot - 1)].data();
        const T* steps = mSlots[static_cast<std::size_t>(slot)].data();
        for (int i = 0; i < N; ++i)
            values[i] = IsGeometric(i) ? values[i] * steps[i] : values[i] + steps[i];
    }

    /** No increment of the first slots slots (0 to 2) moves any value. */
    bool IsSteady(int slots) const noexcept
    {
        for (int slot = 1; slot <= slots && slot < kSlots; ++slot)
            for (int i = 0; i < N; ++i)
                if (mSlots[static_cast<std::size_t>(slot)][static_cast<std::size_t>(i)] != Neutral(i))
                    return false;
        return true;
    }

private:
    std::array<std::array<T, N>, kSlots> mSlots{};
};

} // namespace Velmor::Audio::DSP
