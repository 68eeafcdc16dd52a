#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/OpenGL/COpenGLWidget.h"
#include "Velmor/Views/OpenGL/I3DObject.h"

#include <memory>

namespace Velmor::GUI::OpenGL
{

/** The 3-D viewer: draws a tree of 3-D objects (the root owned) and redraws whenever a visible
    part of it changes. [main thread] */
class CGUI3DObjectViewer : public COpenGLWidget
{
public:
    /** Takes the root (not null). */
    explicit CGUI3DObjectViewer(I3DObject* root);
    ~CGUI3DObjectViewer() override;

    I3DObject& GetRoot() { return *mRoot; }

protected:
    void DrawScene() override;

private:
    void Redraw() { InvalidateAll(); }

    std::unique_ptr<I3DObject> mRoot;
    Core::TCommand<CGUI3DObjectViewer> mRedraw;
};

} // namespace Velmor::GUI::OpenGL
