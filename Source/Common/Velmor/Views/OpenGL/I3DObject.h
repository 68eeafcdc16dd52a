#pragma once

namespace Velmor::Core
{
class CEventProvider;
}

namespace Velmor::GUI::OpenGL
{

/** An object of a 3-D scene: draws itself with immediate-mode OpenGL inside its own translation,
    then its visible children, and reports its changes through its changed event. [main thread],
    drawing only while the viewer's context is current. */
class I3DObject
{
public:
    /** On a change stores it and raises the changed event. */
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    /** Clamped to 0..1 (NaN gives 0). */
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void Draw() = 0;
    /** Takes the child, placed before `before` (at the end when that is null or not a child). */
    virtual void AddChild(I3DObject* child, I3DObject* before) = 0;
    virtual Core::CEventProvider& GetChangedEvent() = 0;
    virtual ~I3DObject() = default;
};

} // namespace Velmor::GUI::OpenGL
