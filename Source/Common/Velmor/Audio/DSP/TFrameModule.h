#pragma once

#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/CFrameProcessor.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"

namespace Velmor::Audio::DSP
{

/** A module that computes per frame: owns the frame processor and runs the block protocol once
    (start values and increments, the block, then the next set's values), so that no module can
    end a block on its start values by forgetting the last step. The module's OnProcess is

        RunFrames(*this, context);

    or, with a faster path for blocks that leave samples unchanged,

        RunFrames(*this, context, [&] { if (!Pass(context)) mFrames.ProcessBlock(*this, context); });

    and it provides the frame processor's hooks (see CFrameProcessor). */
template <class T>
class TFrameModule : public CBaseCoreDSPFilter
{
protected:
    explicit TFrameModule(const typename CFrameProcessor<T>::CFrameLayout& layout) : mFrames(layout) {}
    TFrameModule(const TFrameModule& other) : IFilter(), CBaseCoreDSPFilter(other), mFrames(other.mFrames) {}

    /** [audio thread] The whole block when it has the streams the frame needs; otherwise the
        module is left untouched, values included, and the answer is false. */
    template <class Module, class Block>
    bool RunFrames(Module& module, const CProcessContext& context, Block&& block) noexcept
    {
        if (!mFrames.BeginBlock(module, context))
            return false;
        block();
        CommitNextParams(context);
        return true;
    }
    template <class Module>
    bool RunFrames(Module& module, const CProcessContext& context) noexcept
    {
        return RunFrames(module, context, [&] { mFrames.ProcessBlock(module, context); });
    }

    CFrameProcessor<T> mFrames;
};

} // namespace Velmor::Audio::DSP
