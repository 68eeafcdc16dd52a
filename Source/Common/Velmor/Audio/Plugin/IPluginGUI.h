#pragma once

#include "Velmor/Core/C2DSize.h"
#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::Plugin
{

class IPluginGUIConnections;

/** The product's GUI object as the plug-in internals and a format's editor view see it. Owned by
    the internals; lives as long as the plug-in, while its windows exist only when opened. Its
    state (SerializeTo, DeSerializeFrom) is stored in the plug-in state under "GUI"; reading an
    empty stream resets it. Called on the host's main thread. */
class IPluginGUI : public virtual Serialization::ISerializable
{
public:
    /** The GUI keeps its own copy of the record; null drops every service. */
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    /** Builds the root widget inside the given native view. */
    [[nodiscard]] virtual bool Open(void* parentView) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool SetZoom(double zoom) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual Core::C2DSize GetSize() const = 0;
    /** The root widget's native view, null while closed. */
    virtual void* GetRootWidget() const = 0;
    virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
    /** Bracket a plug-in state read, so the GUI's model is not refreshed half-way. */
    virtual void BeginStateLoad() = 0;
    virtual void EndStateLoad() = 0;
};

} // namespace Velmor::Audio::Plugin
