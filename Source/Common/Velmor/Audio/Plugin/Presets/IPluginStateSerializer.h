#pragma once

namespace Velmor::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Velmor::Serialization

namespace Velmor::Audio::Plugin
{

/** The plug-in state as a format saves it into its host's project and restores it: the
    internals write and read the whole state document through a data stream; the format frames
    the document's text in the host's byte stream. Host's main thread. */
class IPluginStateSerializer
{
public:
    /** Writes the state; true without writing when the plug-in keeps no state. */
    [[nodiscard]] virtual bool SerializeState(Serialization::IWriteDataStream& stream) = 0;
    /** Reads the state back; false when the document is not accepted. */
    [[nodiscard]] virtual bool DeSerializeState(const Serialization::IReadDataStream& stream) = 0;
    virtual ~IPluginStateSerializer() = default;
};

} // namespace Velmor::Audio::Plugin
