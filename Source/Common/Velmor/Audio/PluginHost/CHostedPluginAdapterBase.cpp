/*
 * Writes the opening fields of a hosted plug-in's saved state and carries the bypass flag between
 * stream and processor.
 */
#include "Velmor/Audio/PluginHost/CHostedPluginAdapterBase.h"

#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

namespace Velmor::Audio::PluginHost
{

bool CHostedPluginAdapterBase::WriteStateHead(Serialization::IWriteDataStream& stream, int version,
                                              const Plugin::IAudioProcessor& processor)
{
    const bool ok = stream.WriteInt("version", version);
    // The write stands left of &&, so the flag is stored even when the version failed.
    return stream.WriteBool("bypassed", processor.IsBypassed()) && ok;
}

bool CHostedPluginAdapterBase::ReadBypass(const Serialization::IReadDataStream& stream,
                                          Plugin::IAudioProcessor& processor)
{
    bool bypassed = processor.IsBypassed();
    // A state without the key leaves the processor untouched.
    if (!stream.ReadBool("bypassed", bypassed))
        return false;
    processor.SetBypass(bypassed);
    return true;
}

} // namespace Velmor::Audio::PluginHost
