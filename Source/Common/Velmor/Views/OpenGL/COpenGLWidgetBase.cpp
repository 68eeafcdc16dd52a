/*
 * Renders OpenGL frames offscreen and passes them to the widget's normal drawing as a bitmap.
 * OnDraw calls RenderFrame, which makes the context current, lets the derived class draw, copies
 * the pixels out and releases the context. The context is created on first need, and a failed
 * attempt is remembered, so later frames are refused without another try.
 */
#include "Velmor/Views/OpenGL/COpenGLWidgetBase.h"

#include "Platform/OffscreenGL/OffscreenGL.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/DrawingHelpers.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <span>

namespace Velmor::GUI::OpenGL
{

namespace
{

// Four samples, then two, then none; a 32-bit depth buffer in each.
constexpr std::array<Platform::OffscreenGL::SPixelFormat, 3> kPixelFormats = {{{32, 4}, {32, 2}, {32, 0}}};

std::string GLText(GLenum name)
{
    // Needs a current context; glGetString can answer null, which std::string must not be given.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

} // namespace

COpenGLWidgetBase::COpenGLWidgetBase() = default;

// Defined here because the header only forward-declares the types that its unique_ptr members
// delete.
COpenGLWidgetBase::~COpenGLWidgetBase() = default;

std::unique_ptr<Platform::OffscreenGL::CContext> COpenGLWidgetBase::CreateContext()
{
    return Platform::OffscreenGL::CContext::Create(kPixelFormats);
}

void COpenGLWidgetBase::EnsureContext()
{
    if (mContextTried)
        return;
    mContextTried = true;
    mContext = CreateContext();
    // One pixel is enough to ask for the driver texts. mInitSize stays at -1 x -1, so InitGL still
    // runs at the first real size.
    if (mContext == nullptr || !mContext->MakeCurrent(1, 1))
    {
        mContext.reset();
        return;
    }
    mVendor = GLText(GL_VENDOR);
    mRenderer = GLText(GL_RENDERER);
    mVersion = GLText(GL_VERSION);
    mContext->Release();
}

bool COpenGLWidgetBase::OnCreate()
{
    EnsureContext();
    return GUI::CWidget::OnCreate();
}

bool COpenGLWidgetBase::MakeCurrent()
{
    EnsureContext();
    const Core::C2DSize size = GetSize();
    if (mContext == nullptr || !mContext->MakeCurrent(size.width, size.height))
        return false;
    if (size.width != mInitSize.width || size.height != mInitSize.height)
    {
        // InitGL runs again only when either side changes, so state set there must survive from
        // frame to frame.
        mInitSize = size;
        InitGL();
    }
    return true;
}

void COpenGLWidgetBase::ReleaseCurrent()
{
    if (mContext != nullptr)
        mContext->Release();
}

bool COpenGLWidgetBase::RenderFrame()
{
    const Core::C2DSize size = GetSize();
    // An empty widget stops before MakeCurrent, so there is nothing to release on this path.
    if (size.width < 1 || size.height < 1 || !MakeCurrent())
        return false;
    if (mFrame == nullptr || mFrame->GetSize().width != size.width || mFrame->GetSize().height != size.height)
        mFrame = std::make_unique<Graphics::CDIBBitmap>(size, 32);
    RenderGL();
    auto* words = static_cast<std::uint32_t*>(mFrame->GetPixels());
    // One 32-bit word per pixel: a 4 x 3 frame fills 12. The read must come before the context is
    // released.
    if (words != nullptr)
        mContext->ReadPixels(size.width, size.height,
                             std::span(words, static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)));
    ReleaseCurrent();
    return true;
}

// The widget keeps ownership, and a frame of another size replaces the bitmap, so the pointer must
// not be held across frames.
const Graphics::IBitmap* COpenGLWidgetBase::GetFrame() const
{
    return mFrame.get();
}

void COpenGLWidgetBase::OnDraw(Graphics::IDrawSurface& surface)
{
    if (!RenderFrame())
        return;
    Graphics::DrawBitmapPart(surface, *mFrame, Core::C2DPoint(), Core::C2DPoint(), mFrame->GetSize());
}

} // namespace Velmor::GUI::OpenGL
