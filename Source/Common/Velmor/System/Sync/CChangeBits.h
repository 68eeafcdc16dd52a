#pragma once

#include <atomic>
#include <cstdint>

namespace Velmor::System
{

/** "Changed since I last looked", for up to 32 things in one word: any thread sets bits, one
    thread takes them. Each call is one atomic operation, so a bit set while the taker looks is
    either taken now or left for its next look, never lost, and a bit is taken once. Setting
    releases and taking acquires: what a setter wrote before Set is seen by the thread that takes
    the bit. Lock-free and never allocating, so the audio thread may call every method. */
class CChangeBits final
{
public:
    using Bits = std::uint32_t;
    static constexpr Bits kAll = ~Bits(0);

    void Set(Bits bits = 1) noexcept { mBits.fetch_or(bits, std::memory_order_release); }
    /** Withdraws bits not taken yet. */
    void Clear(Bits bits = kAll) noexcept { mBits.fetch_and(~bits, std::memory_order_acq_rel); }
    /** Those of the given bits that were set; clears them. */
    Bits Take(Bits bits = kAll) noexcept { return mBits.fetch_and(~bits, std::memory_order_acq_rel) & bits; }
    /** Whether any of the given bits is set, leaving them. */
    bool IsSet(Bits bits = kAll) const noexcept { return (mBits.load(std::memory_order_acquire) & bits) != 0; }

private:
    std::atomic<Bits> mBits{0};
};

} // namespace Velmor::System
