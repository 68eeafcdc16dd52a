#pragma once

#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/GUI/CWidget.h"

#include <memory>
#include <string>

namespace Velmor::Platform::OffscreenGL
{
class CContext;
}

namespace Velmor::Graphics
{
class CDIBBitmap;
class IBitmap;
}

namespace Velmor::GUI::OpenGL
{

/** A widget that renders with OpenGL: an offscreen context renders each frame at the widget's
    size, the pixels are read back into the widget's picture and drawn like any other widget's,
    so it looks the same headless, under X and inside a host's window. Without a context (no
    driver) the widget draws nothing and its driver texts stay empty. [main thread] */
class COpenGLWidgetBase : public GUI::CWidget
{
public:
    COpenGLWidgetBase();
    ~COpenGLWidgetBase() override;

    /** GL_VENDOR, GL_RENDERER and GL_VERSION of the context; "" before it exists or without one. */
    const char* GetVendor() const { return mVendor.c_str(); }
    const char* GetRenderer() const { return mRenderer.c_str(); }
    const char* GetVersion() const { return mVersion.c_str(); }
    bool HasContext() const { return mContext != nullptr; }

    /** Renders a frame at the widget's size into the picture; false (and the picture untouched)
        without a context or below 1 x 1. */
    bool RenderFrame();
    /** The last frame rendered; null before the first. */
    const Graphics::IBitmap* GetFrame() const;
    void OnDraw(Graphics::IDrawSurface& surface) override;

protected:
    bool OnCreate() override;
    /** Tried once, from creation or the first frame; null gives a widget that draws nothing. */
    virtual std::unique_ptr<Platform::OffscreenGL::CContext> CreateContext();
    /** Viewport, projection and fixed state; runs with the context current whenever the size
        differs from the last one it ran at. */
    virtual void InitGL() = 0;
    /** One frame, context current. */
    virtual void RenderGL() = 0;

    /** Makes the context current at the widget's size (running InitGL when that changed);
        false without a context. Pair with ReleaseCurrent. */
    bool MakeCurrent();
    void ReleaseCurrent();

private:
    void EnsureContext();

    std::unique_ptr<Platform::OffscreenGL::CContext> mContext;
    bool mContextTried = false;
    Core::C2DSize mInitSize{-1, -1};
    std::unique_ptr<Graphics::CDIBBitmap> mFrame;
    std::string mVendor;
    std::string mRenderer;
    std::string mVersion;
};

} // namespace Velmor::GUI::OpenGL
