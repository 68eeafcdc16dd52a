/*
 * Keeps a listener on the root object so that a change reported by the tree invalidates the
 * widget, and draws the tree while the root is visible.
 */
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"

#include "Velmor/Core/Events/CEventProvider.h"

namespace Velmor::GUI::OpenGL
{

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root) : mRoot(root), mRedraw(this, &CGUI3DObjectViewer::Redraw)
{
    mRoot->GetChangedEvent().AddListener(mRedraw);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
    // mRedraw is destroyed before mRoot, so the root must let go of it here.
    Core::ICommand* listener = &mRedraw;
    mRoot->GetChangedEvent().RemoveListener(listener, false);
}

void CGUI3DObjectViewer::DrawScene()
{
    if (mRoot->IsVisible())
        mRoot->Draw();
}

} // namespace Velmor::GUI::OpenGL
