#pragma once

namespace Velmor::Runtime
{
class INamedObjectsFactory;
}

namespace Velmor::Audio::Plugin
{

/** A custom property value that takes what it needs from a model's named objects (a value
    hosting a plug-in connects its preferences). The factory lives only for the call to Connect:
    the value must obtain its objects there. Reached through the value's QueryInterface. */
class IPreferencesConnect
{
public:
    static constexpr const char* InterfaceId = "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}";
    static constexpr const char* InterfaceName = "Audio::Plugin::IPreferencesConnect";

    virtual void Connect(Runtime::INamedObjectsFactory* objects) = 0;
    /** Does nothing when no connection is held. */
    virtual void Disconnect() = 0;
    virtual ~IPreferencesConnect() = default;
};

} // namespace Velmor::Audio::Plugin
