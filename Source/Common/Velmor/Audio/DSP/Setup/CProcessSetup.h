#pragma once

namespace Velmor::Audio::DSP
{

/** The setup a processor receives with its sample rate at Init. */
struct CProcessSetup
{
    /** When set, Init first applies the default values of all inputs. */
    bool resetToDefaults = false;
    /** Largest block in samples; negative until the host gave one. */
    int maxBlockSize = -1;
    /** Entries of each increment list of the blocks' parameter variations. */
    int variationsCount = 0;
    /** Alternative I/O configuration to use; -1 for the default one. */
    int ioConfigurationIndex = -1;
    /** Channel counts; -1 takes those of the chosen configuration. */
    int inputChannelsCount = -1;
    int outputChannelsCount = -1;
};

} // namespace Velmor::Audio::DSP
