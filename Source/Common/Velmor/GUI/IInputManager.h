#pragma once

namespace Velmor::GUI
{

class IDragDropSource;
class ILightWidget;

/** Focus and mouse capture among the light widgets of one host. */
class IInputManager
{
public:
    /** Answers the previous focus. */
    virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
    virtual ILightWidget* GetFocus() = 0;
    /** Tells nobody; answers the previous capture. */
    virtual ILightWidget* SetCapture(ILightWidget* widget) = 0;
    virtual ILightWidget* GetCapture() = 0;
    virtual bool IsCapture(ILightWidget* widget) = 0;
    /** A widget of the tree got its first drag source (true) or lost its last (false). */
    virtual void RegisterDragSources(bool add) = 0;
    virtual void RegisterDropType(const char* type, bool add) = 0;
    /** Drops every reference the host keeps to the widget (focus, capture, hovered, the drop
        target's lookup). */
    virtual void ForgetWidget(ILightWidget* widget) = 0;
    virtual ~IInputManager() = default;
    /** A widget joined or left the tree, or a drop target left a widget: lookups made before
        may name what is gone. */
    virtual void OnTreeChanged() = 0;
    virtual void ForgetDragSource(IDragDropSource* source) = 0;
};

} // namespace Velmor::GUI
