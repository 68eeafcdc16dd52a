#pragma once

namespace Velmor::Runtime
{
class INamedObjectsFactory;
}

namespace Velmor::Audio::Plugin
{

/** A custom property value that follows the metadata of the object holding it (a value hosting
    a plug-in). Reached through the value's QueryInterface. */
class IMetadataConnect
{
public:
    static constexpr const char* InterfaceId = "{0C7CC0AC-17AF-464C-B487-4463DAC47516}";
    static constexpr const char* InterfaceName = "Audio::Plugin::IMetadataConnect";

    /** The metadata is borrowed until Disconnect. */
    virtual void Connect(const Runtime::INamedObjectsFactory* metadata) = 0;
    /** Does nothing when no connection is held. */
    virtual void Disconnect() = 0;
    virtual ~IMetadataConnect() = default;
};

} // namespace Velmor::Audio::Plugin
