#pragma once

#include "Velmor/AppEngine/ICustomAppModel.h"
#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Serialization/ISerializable.h"

namespace Velmor::AppEngine
{
class ICustomWidgetFactory;
}
namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::Plugin
{

class IPluginGUIConnections;

/** The product's GUI object as the plug-in internals and a format's editor view see it. Created
    with the plug-in and owned by its internals; its windows exist only while opened. Its state
    (SerializeTo, DeSerializeFrom) is stored in the plug-in state under "GUI"; reading an empty
    stream resets it. [main thread], except SerializeTo, DeSerializeFrom, SetZoom and the
    restore brackets, which a host may call from its other threads. */
class IPluginGUI : public virtual Serialization::ISerializable
{
public:
    /** The GUI keeps its own copy of the record; null drops every service. */
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
    /** Places the GUI inside the given native view; false for a null view. */
    [[nodiscard]] virtual bool Open(void* parentView) = 0;
    virtual void Close() = 0;
    /** The host's scale; the skin is reloaded later on the [main thread]. */
    [[nodiscard]] virtual bool SetZoom(double zoom) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetBounds(const Core::C2DRectangle& bounds) = 0;
    virtual void Idle() = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual const char* GetName() const = 0;
    /** The root widget's native view, null before the first Open. */
    virtual void* GetNativeView() const = 0;
    virtual Core::IEventProvider& GetSizeChangedEventProvider() = 0;
    virtual Core::IEventProvider& GetStateChangedEventProvider() = 0;
    virtual double GetWindowOpacity() const = 0;
    virtual Core::IEventProvider& GetWindowOpacityChangedEventProvider() = 0;
    /** Bracket a plug-in state read, so the GUI's model is not refreshed half-way. */
    virtual void BeginStateRestore() = 0;
    virtual void EndStateRestore() = 0;
};

/** A GUI object that a product can extend: its own skin elements, action types and defines. */
class ICustomPluginGUI : public IPluginGUI, public virtual AppEngine::ICustomAppModel
{
public:
    /** Skins can then use the element name; an owned factory is released with the GUI. */
    virtual bool AddCustomWidgetFactory(const char* elementName, const AppEngine::ICustomWidgetFactory* factory,
                                        bool owned) = 0;
};

} // namespace Velmor::Audio::Plugin
