#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/OpenGL/I3DObject.h"

#include <array>
#include <memory>
#include <vector>

namespace Velmor::GUI::OpenGL
{

/** What every 3-D object shares: opacity, visibility, position and owned children whose changes
    climb to the parent while the parent is visible. */
class C3DObjectBase : public virtual I3DObject
{
public:
    C3DObjectBase();
    ~C3DObjectBase() override;
    C3DObjectBase(const C3DObjectBase&) = delete;
    C3DObjectBase& operator=(const C3DObjectBase&) = delete;

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return mVisible; }
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return mOpacity; }
    void SetPosition(float x, float y, float z) override;
    const std::array<float, 3>& GetPosition() const { return mPosition; }
    void Draw() override;
    void AddChild(I3DObject* child, I3DObject* before) override;
    Core::CEventProvider& GetChangedEvent() override { return mChanged; }
    const std::vector<I3DObject*>& GetChildren() const { return mChildren; }

    /** Raises the changed event, only while visible. */
    void Refresh();

protected:
    /** The object's own geometry, inside its translation. */
    virtual void DrawContent() = 0;
    /** The listener concrete objects put on their data's events. */
    Core::TCommand<C3DObjectBase>& GetRefreshCommand() { return mRefreshCommand; }

private:
    Core::TCommand<C3DObjectBase> mRefreshCommand;
    float mOpacity = 1.0f;
    bool mVisible = true;
    std::array<float, 3> mPosition{};
    Core::CEventProvider mChanged;
    std::vector<I3DObject*> mChildren;
};

/** A grouping object with nothing of its own to draw (the viewer's root). */
class C3DCompositeObject : public C3DObjectBase
{
protected:
    void DrawContent() override {}
};

} // namespace Velmor::GUI::OpenGL

/** An object drawn by a command (a script's render function, not owned); disconnecting drops
    it, after which the object draws nothing of its own. */
class C3DGLScriptObject : public Velmor::GUI::OpenGL::C3DObjectBase, public virtual Velmor::Core::IDisconnect
{
public:
    void SetRenderCommand(Velmor::Core::ICommand* command) { mRender = command; }
    Velmor::Core::ICommand* GetRenderCommand() const { return mRender; }
    void Disconnect() override { mRender = nullptr; }

protected:
    void DrawContent() override
    {
        if (mRender != nullptr)
            mRender->Execute();
    }

private:
    Velmor::Core::ICommand* mRender = nullptr;
};
