#pragma once

#include "Plugins/Kordrax/CPolyphaseHalfbandFilter.h"

namespace PluginsFilters
{

/** One factor of 2: an interpolating halfband filter (output gain 1, making up for the stuffed
    zero) and a decimating one (output gain 0.5). Setup sizes it off the audio thread. */
class COversamplingStage
{
public:
    /** One channel, both filters of order 6 not yet designed. */
    COversamplingStage();

    /** Channel states of both filters for channels, both redesigned at order in their stored
        family, every state holding order sections per path (kept ones keep their values). */
    void Setup(int order, int channels);
    /** Clears every channel state of both filters. */
    void Reset() noexcept;

    CPolyphaseHalfbandFilter up;
    CPolyphaseHalfbandFilter down;
    int channelsCount = 1;
};

} // namespace PluginsFilters
