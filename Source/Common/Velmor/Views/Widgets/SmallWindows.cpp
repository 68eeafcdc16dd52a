/*
 * Makes native windows with the kind, style mask and owner that a window class asks for.
 * CreateStyled arms the window's own backend wrapper and then calls Create; the request that
 * reaches the wrapper's CreateWindow takes those values and goes on to the display's backend. A
 * null window as parent or owner is refused at both stages. CNullWindow puts that mark on its own
 * backend window in OnCreate.
 */
#include "Velmor/Views/Widgets/SmallWindows.h"

#include "Velmor/Views/Widgets/WindowStyle.h"

namespace Velmor::GUI::Widgets
{

namespace Detail
{

BackendWindow CStyledBackend::CreateWindow(const SBackendWindowParams& params)
{
    SBackendWindowParams styled = params;
    if (mArmed)
    {
        // Cleared before the null check, so a refused request uses up the arming too and later
        // windows keep their own style.
        mArmed = false;
        styled.type = mType;
        styled.styleMask = mStyleMask;
        // An owner already named in the request wins over the armed one.
        if (styled.owner == 0)
            styled.owner = mOwner;
    }
    // The backends refuse null parents too; a backend of another kind may not know the mark.
    if (mBackend.IsNullWindow(styled.owner) || mBackend.IsNullWindow(styled.parent) ||
        mBackend.IsNullWindow(static_cast<BackendWindow>(styled.foreignParent)))
        return 0;
    return mBackend.CreateWindow(styled);
}

} // namespace Detail

CStyledWindow::CStyledWindow(const CGUIContext& context)
    : Detail::CStyledBackendHolder(context.GetBackend()), GUI::CWindow(mStyledBackend)
{
}

bool CStyledWindow::CreateStyled(BackendWindow nativeParent, std::int32_t kind, std::int32_t styleMask)
{
    if (nativeParent != 0 && GetDisplayBackend().IsNullWindow(nativeParent))
    {
        Destroy();
        return false;
    }
    mStyledBackend.SetCreation(kind, styleMask, nativeParent);
    const bool created = Create();
    mStyledBackend.Disarm(); // also when the window was refused before the backend saw it
    return created;
}

bool CStyledWindow::CreateStandardWindow(BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindNormal, kStyleTitled | kStyleClosable);
}

bool CStyledWindow::CreateDialogWindow(BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindDialog, kStyleTitled | kStyleClosable);
}

bool CStyledWindow::CreateToolPanel(BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindUtility, kStyleTitled | kStyleUtility);
}

bool CStyledWindow::CreatePopupPanel(BackendWindow nativeParent)
{
    return CreateStyled(nativeParent, kKindPopup, 0);
}

bool CStyledWindow::CreateWithFlags(BackendWindow nativeParent, std::uint32_t flags)
{
    const SWindowStyle style = GetWindowStyle(flags);
    return CreateStyled(nativeParent, style.panel ? kKindUtility : kKindNormal, style.styleMask);
}

void CStyledWindow::CenterOnScreen()
{
    if (!IsCreated())
        return;
    const SBackendRect screen = GetDisplayBackend().GetScreenBounds();
    const Core::C2DSize size = GetSize();
    // Half of the leftover space goes on each side: on a screen 1920 wide from x 0, a window 400
    // wide lands at 760. A window wider than the screen starts left of it.
    SetPosition(Core::C2DPoint(screen.x + (screen.width - size.width) / 2, screen.y + (screen.height - size.height) / 2));
}

CNullWindow::CNullWindow(const CGUIContext& context) : CStyledWindow(context)
{
    Show(false);
}

bool CNullWindow::OnCreate()
{
    GetDisplayBackend().SetNullWindow(GetNativeHandle(), true);
    return true;
}

} // namespace Velmor::GUI::Widgets
