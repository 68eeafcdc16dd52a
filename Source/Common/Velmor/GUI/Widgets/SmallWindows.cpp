/*
 * Gives windows a kind, a style mask and an owner by rewriting the creation request on its way to
 * the real backend. CStyledWindow arms its CStyledBackend, calls Create, and disarms it again; the
 * armed values serve one CreateWindow call. Null windows are marked in the display backend and
 * refused as parents or owners.
 */
#include "Velmor/GUI/Widgets/SmallWindows.h"

#include "Velmor/GUI/Widgets/WindowStyle.h"

namespace Velmor::GUI::Widgets
{

namespace Detail
{

Private::BackendWindow CStyledBackend::CreateWindow(const Private::SBackendWindowParams& params)
{
    Private::SBackendWindowParams styled = params;
    if (mArmed)
    {
        // Cleared before the request goes on, so a further window made through this backend keeps
        // its own parameters.
        mArmed = false;
        styled.type = mType;
        styled.styleMask = mStyleMask;
        // An owner already named in the request wins over the armed one.
        if (styled.owner == 0)
            styled.owner = mOwner;
    }
    // The backends refuse null parents too; a backend of another kind may not know the mark.
    if (mBackend.IsNullWindow(styled.owner) || mBackend.IsNullWindow(styled.parent) ||
        mBackend.IsNullWindow(static_cast<Private::BackendWindow>(styled.foreignParent)))
        return 0;
    return mBackend.CreateWindow(styled);
}

} // namespace Detail

// The holder is the first base so that mStyledBackend is constructed before CWindow receives it.
CStyledWindow::CStyledWindow(Private::IGUIBackend& backend)
    : Detail::CStyledBackendHolder(backend), GUI::CWindow(mStyledBackend)
{
}

bool CStyledWindow::CreateStyled(Private::BackendWindow nativeParent, std::int32_t kind, std::int32_t styleMask)
{
    if (nativeParent != 0 && GetDisplayBackend().IsNullWindow(nativeParent))
    {
        // A refused parent also takes down a window this object had created earlier.
        Destroy();
        return false;
    }
    mStyledBackend.SetCreation(kind, styleMask, nativeParent);
    const bool created = Create();
    mStyledBackend.Disarm(); // also when the window was refused before the backend saw it
    return created;
}

bool CStyledWindow::CreateStandardWindow(Private::BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindNormal, kStyleTitled | kStyleClosable);
}

bool CStyledWindow::CreateDialogWindow(Private::BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindDialog, kStyleTitled | kStyleClosable);
}

bool CStyledWindow::CreateToolPanel(Private::BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindUtility, kStyleTitled | kStyleUtility);
}

bool CStyledWindow::CreateWithFlags(Private::BackendWindow nativeParent, std::uint32_t flags)
{
    const SWindowStyle style = GetWindowStyle(flags);
    return CreateStyled(nativeParent, style.panel ? kKindUtility : kKindNormal, style.styleMask);
}

void CStyledWindow::CenterOnScreen()
{
    if (!IsCreated())
        return;
    const Private::SBackendRect screen = GetDisplayBackend().GetScreenBounds();
    const Core::C2DSize size = GetSize();
    // On a screen 1920 wide starting at 0, a window 800 wide goes to x 560; one wider than the
    // screen gets an x left of its edge.
    SetPosition(Core::C2DPoint(screen.x + (screen.width - size.width) / 2, screen.y + (screen.height - size.height) / 2));
}

CNullWindow::CNullWindow(Private::IGUIBackend& backend) : CStyledWindow(backend)
{
    Show(false);
}

bool CNullWindow::OnCreate()
{
    // Needs the native handle, hence done in OnCreate and not in the constructor.
    GetDisplayBackend().SetNullWindow(GetNativeHandle(), true);
    return true;
}

} // namespace Velmor::GUI::Widgets
