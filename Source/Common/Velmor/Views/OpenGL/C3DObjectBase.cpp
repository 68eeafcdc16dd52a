/*
 * Implements the shared part of a scene node: setters store a value and raise the changed event,
 * which each parent hears through its refresh command, so a change climbs the tree until it meets
 * a hidden ancestor. Drawing goes down the same tree, and the destructor deletes the children.
 */
#include "Velmor/Views/OpenGL/C3DObjectBase.h"

#include <GL/gl.h>

#include <algorithm>

namespace Velmor::GUI::OpenGL
{

C3DObjectBase::C3DObjectBase() : mRefreshCommand(this, &C3DObjectBase::Refresh) {}

C3DObjectBase::~C3DObjectBase()
{
    // All listeners are removed before the first delete, so a dying child cannot call Refresh on
    // this half-destroyed parent.
    for (I3DObject* child : mChildren)
    {
        Core::ICommand* listener = &mRefreshCommand;
        child->GetChangedEvent().RemoveListener(listener, false);
    }
    for (I3DObject* child : mChildren)
        delete child;
}

void C3DObjectBase::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    // Not through Refresh, which would swallow the change to hidden.
    mChanged.Notify();
}

void C3DObjectBase::SetOpacity(float opacity)
{
    // Written so that NaN lands on 0.
    const float clamped = opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f;
    if (clamped == mOpacity)
        return;
    mOpacity = clamped;
    Refresh();
}

void C3DObjectBase::SetPosition(float x, float y, float z)
{
    mPosition = {x, y, z};
    mChanged.Notify();
}

void C3DObjectBase::Draw()
{
    // Translations add up: a child at x = 2 under a parent at x = 1 draws at 3.
    glPushMatrix();
    glTranslatef(mPosition[0], mPosition[1], mPosition[2]);
    DrawContent();
    for (I3DObject* child : mChildren)
        if (child->IsVisible())
            child->Draw();
    glPopMatrix();
}

void C3DObjectBase::AddChild(I3DObject* child, I3DObject* before)
{
    if (child == nullptr)
        return;
    const auto at = before != nullptr ? std::find(mChildren.begin(), mChildren.end(), before) : mChildren.end();
    mChildren.insert(at, child);
    child->GetChangedEvent().AddListener(mRefreshCommand);
    mChanged.Notify();
}

void C3DObjectBase::Refresh()
{
    if (mVisible)
        mChanged.Notify();
}

} // namespace Velmor::GUI::OpenGL
