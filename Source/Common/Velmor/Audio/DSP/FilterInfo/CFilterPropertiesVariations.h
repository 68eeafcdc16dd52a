#pragma once

#include "Velmor/Audio/DSP/FilterInfo/CDynamicParamsValues.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"

namespace Velmor::Audio::DSP
{

/** The input values of a processor across one block: the current set, the next set and
    per-sample increments. Its owner writes new values into the next set, computes increments
    or applies the changes, hands it to the processor with the block and commits afterwards.
    Sized off the audio thread (Resize, SetDefaults); the per-block operations allocate nothing
    after that. No lock. */
class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
    using CIncrements =
        CoreUtilities::TDynamicCollection<CDynamicParamsValues, Containers::IConstValueVector<double>, IIncrements>;

    CFilterPropertiesVariations() = default;
    /** The copy's current and next sets are its own, in the source's order. */
    CFilterPropertiesVariations(const CFilterPropertiesVariations& other) = default;
    CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations& other) = default;

    const IConstFilterProperties& GetCurrent() const override { return mSets[mCurrent]; }
    const IConstFilterProperties& GetNext() const override { return mSets[1 - mCurrent]; }
    const IIncrements& GetIncrements(int kind) const override;

    CFilterProperties& GetCurrentSet() noexcept { return mSets[mCurrent]; }
    CFilterProperties& GetNextSet() noexcept { return mSets[1 - mCurrent]; }
    const CFilterProperties& GetCurrentSet() const noexcept { return mSets[mCurrent]; }
    const CFilterProperties& GetNextSet() const noexcept { return mSets[1 - mCurrent]; }
    /** The writable increments of a kind (an aggregate maps its own onto a sub-filter's); the
        kind must be in range. */
    CIncrements& GetIncrementsOf(int kind) noexcept { return mIncrements[kind]; }
    const CIncrements& GetIncrementsOf(int kind) const noexcept { return mIncrements[kind]; }

    /** Resizes both sets to the processor's inputs and reserves entries increment entries per
        kind, each sized to the kind's values; no increments stay active. */
    void Resize(const IFilter& filter, int entries);
    /** Both sets at the inputs' defaults, the next set without flags; increments as Resize. */
    void SetDefaults(const IFilter& filter, int entries);
    void ReleaseValues() noexcept;

    /** [audio thread] Increments for a block of n samples from the next set's flags. maxSlopes
        (nullable) limits each parameter's change per sample (0: no limit); a limited parameter's
        next value is moved to where its ramp ends. Answers how many parameters the limits held
        back: their ramps go on in later blocks. */
    int ComputeIncrements(int n, const Containers::IConstValueVector<double>* maxSlopes) noexcept;
    /** [audio thread] Flagged next values go into the current set (items shared), the roles
        swap, the new next set's flags and (when asked) the new current set's are cleared, and
        the increments are emptied. */
    void ApplyChanges(bool clearCurrentFlags) noexcept;
    /** [audio thread] Clears the current set's flags (the listed parameters' only, with a hint). */
    void ClearCurrentFlags() noexcept;
    /** [audio thread] Opt-in: every parameter flag set in either set is at one of the count
        indices (each once, the array kept alive by the caller until the hint ends), and so is
        every parameter increment that is not 0 (as ComputeIncrements leaves them), so the
        parameters' increments, the copy, the flag clearing and an aggregate's mapping onto its
        sub-filters walk only these. Ends with
        ApplyChanges, ClearParamsChangeHint, Resize and SetDefaults; without it every parameter is
        walked. Only for an owner that is the sole writer of the parameter flags. */
    void SetParamsChangeHint(const int* indices, int count) noexcept
    {
        mHint.indices = indices;
        mHint.count = count;
        mHint.valid = true;
        mHint.cleared = mHint.cleared && count == 0;
    }
    void ClearParamsChangeHint() noexcept { mHint.valid = false; }
    bool HasParamsChangeHint() const noexcept { return mHint.valid; }
    /** The hint's indices (count of them), null without a hint. */
    const int* GetParamsChangeHint(int& count) const noexcept
    {
        count = mHint.valid ? mHint.count : 0;
        return mHint.valid ? mHint.indices : nullptr;
    }
    /** True from an ApplyChanges that cleared both sets' flags until a hint with a parameter in
        it, an ApplyChanges keeping the current flags, Resize or SetDefaults: the parameter flags
        of both sets are clear unless someone wrote them directly since. */
    bool AreParamFlagsCleared() const noexcept { return mHint.cleared; }
    /** Drops trailing entries whose values are all 0. */
    static void TrimZeroIncrements(CIncrements& increments) noexcept;

private:
    void ReserveIncrements(int entries);

    CFilterProperties mSets[2];
    int mCurrent = 0;
    CIncrements mIncrements[kFilterPropertyKindsCount];
    CIncrements mNoIncrements;
    // A copy holds neither the hint (its array is the owner's) nor the knowledge of clear flags.
    struct CHint
    {
        const int* indices = nullptr;
        int count = 0;
        bool valid = false;
        bool cleared = false;
        CHint() = default;
        CHint(const CHint&) noexcept {}
        CHint& operator=(const CHint&) noexcept
        {
            valid = false;
            cleared = false;
            return *this;
        }
    };
    CHint mHint;
};

} // namespace Velmor::Audio::DSP
