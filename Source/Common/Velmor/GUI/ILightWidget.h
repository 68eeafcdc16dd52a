#pragma once

#include "Velmor/Containers/IIterator.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/GUI/IWidgetBase.h"

namespace Velmor::Graphics
{
class I2DGraphics;
}

namespace Velmor::GUI
{

class IInputManager;
class IKeyboardTarget;
class IMouseTarget;

/** A widget without a platform view, drawn and fed with input by a native host. */
class ILightWidget : public virtual IWidgetBase
{
public:
    /** The host's, null while the widget is in no host. */
    virtual IInputManager* GetInputManager() = 0;
    /** Makes the widget a root drawn by that host. */
    virtual void SetHost(IWidget* host, IInputManager* manager) = 0;
    virtual Core::C2DPoint GetScreenPosition() = 0;
    virtual Core::IEventProvider& GetVisibleChangedEvent() = 0;
    /** Raise the event on the widget and, recursively, on every child. */
    virtual void NotifyVisibleChanged() = 0;
    virtual void NotifyAbsolutePositionChanged() = 0;
    virtual ILightWidget* GetParent() const = 0;
    virtual void SetParent(ILightWidget* parent, bool owned, ILightWidget* after) = 0;
    /** After the sibling named (at the end when it is none). */
    virtual void AddChild(ILightWidget& child, bool owned, ILightWidget* after) = 0;
    /** Answers whether this widget owned the child. */
    virtual bool RemoveChild(ILightWidget& child) = 0;
    virtual void RemoveAllChildren() = 0;
    /** A new iterator (the caller destroys it), first child first. */
    virtual Containers::I2WaysIterator<ILightWidget*>* GetChildren() = 0;
    virtual Graphics::I2DGraphics& GetGraphics() = 0;
    virtual const Graphics::I2DGraphics& GetGraphics() const = 0;
    /** The widget with its children. */
    virtual Graphics::I2DGraphics& GetRecursiveGraphics() = 0;
    virtual const Graphics::I2DGraphics& GetRecursiveGraphics() const = 0;
    /** The targets a host feeds. */
    virtual IKeyboardTarget& GetKeyboardTarget() = 0;
    virtual IMouseTarget& GetMouseTarget() = 0;
    virtual IDragDropSource* FindDragSource(Core::C2DPoint point) = 0;
    virtual IDragDropTarget* FindDropTarget(Core::C2DPoint point) = 0;
    /** disabled ? 0 : (mouse over ? 3 : 1 + has focus). */
    virtual Core::TIValue<EWidgetState>& GetStateValue() = 0;
    virtual void SetBuffered(bool buffered) = 0;
    virtual bool IsBuffered() const = 0;
    virtual void SetBlendMode(int mode) = 0;
    virtual int GetBlendMode() const = 0;
};

} // namespace Velmor::GUI
