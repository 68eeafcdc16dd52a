#pragma once

#include <atomic>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmor::AngelScriptEngine
{

/** What the scripts of one engine hold: bytes, and references (slots that may hold a handle to an
    object: every counted block counts one per pointer it could hold, an array of primitives none).
    Blocks the engine allocates while its scripts run are counted here, with bitmaps and other
    memory libraries charge for; each block remembers its ledger, which lives until the engine and
    the last block it counted are gone. Counting is atomic: a block may be freed on any thread. */
class CScriptLedger
{
public:
    /** A ledger held by its engine. */
    CScriptLedger(std::size_t byteBudget, std::size_t referenceBudget) noexcept;
    CScriptLedger(const CScriptLedger&) = delete;
    CScriptLedger& operator=(const CScriptLedger&) = delete;

    /** Counts the amounts; with refusable, charges nothing and answers false when either budget
        would be passed. A charge that is not refusable always counts. */
    bool Charge(std::size_t bytes, std::size_t references, bool refusable) noexcept;
    void Refund(std::size_t bytes, std::size_t references) noexcept;
    std::size_t GetBytes() const noexcept { return mBytes.load(std::memory_order_relaxed); }
    std::size_t GetReferences() const noexcept { return mReferences.load(std::memory_order_relaxed); }
    std::size_t GetByteBudget() const noexcept { return mByteBudget; }
    std::size_t GetReferenceBudget() const noexcept { return mReferenceBudget; }
    /** Either amount past its budget. */
    bool IsOver() const noexcept { return GetBytes() > mByteBudget || GetReferences() > mReferenceBudget; }
    /** Either amount past three quarters of its budget: time for a full collection. */
    bool IsNearlyOver() const noexcept;

    /** A script string's heap memory, as it is now (0 when it goes): counted while the string
        lives. Strings are used on the engine's thread only. */
    void CountString(const void* text, std::size_t bytes);

    /** What a block of the engine of that size may hold: a script object of one of the module's
        classes counts one for its header and one for each handle or object member (a plain field is
        bytes); any other block one per pointer-sized slot past the object header. */
    std::size_t GetBlockReferences(std::size_t size) const noexcept;
    /** The classes' block sizes with the references each may hold (the most, where classes share a
        size); set on the engine's thread after its module is built, empty when it shuts down. */
    void SetObjectReferences(std::vector<std::pair<std::size_t, std::size_t>> sizes);
    const std::vector<std::pair<std::size_t, std::size_t>>& GetObjectReferences() const noexcept { return mObjects; }

    /** Memory a counted block owns outside itself (a dictionary's keys): charged to the block's
        ledger, refusably, and given back with the block when it is freed unless refunded before.
        A block counted outside scripts charges nothing and answers true. */
    static bool ChargeOwned(void* memory, std::size_t bytes) noexcept;
    static void RefundOwned(void* memory, std::size_t bytes) noexcept;
    /** What ChargeOwned holds for the block now. */
    static std::size_t GetOwned(const void* memory) noexcept;

    /** A counted block holds its ledger; the engine's hold and the last block's free it. */
    void Hold() noexcept { mHolds.fetch_add(1, std::memory_order_relaxed); }
    void Drop() noexcept;

    /** The ledger the scripts running on this thread charge; null outside scripts. */
    static CScriptLedger* GetCurrent() noexcept;
    /** Sets the current ledger, answering the previous one. */
    static CScriptLedger* SetCurrent(CScriptLedger* ledger) noexcept;
    /** Routes the script engine's allocations and the script arrays' through the counting; once
        per process, before the first engine. */
    static void InstallAllocators();
    /** What the script arrays' memory is given back with. */
    static void FreeArrayMemory(void* memory) noexcept;

private:
    ~CScriptLedger() = default;

    const std::size_t mByteBudget;
    const std::size_t mReferenceBudget;
    std::atomic<std::size_t> mBytes{0};
    std::atomic<std::size_t> mReferences{0};
    std::atomic<std::size_t> mHolds{1};
    std::unordered_map<const void*, std::size_t> mStrings;
    // Sorted by size.
    std::vector<std::pair<std::size_t, std::size_t>> mObjects;
};

} // namespace Velmor::AngelScriptEngine
