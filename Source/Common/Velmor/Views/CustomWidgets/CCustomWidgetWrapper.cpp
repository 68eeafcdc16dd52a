/*
 * Hosts a custom widget inside a light widget. The graphics, mouse and keyboard helpers hold plain
 * pointers to the widget the wrapper owns, and ask it for the matching part on each call; where
 * there is none, nothing is drawn and input goes to the base target. Size travels both ways: a
 * size set on the graphics is passed to the custom graphics, and a size notification reads the
 * custom graphics' size back. A shared token, emptied in the wrapper's destructor, tells objects
 * that outlive the wrapper that it is gone.
 */
#include "Velmor/Views/CustomWidgets/CCustomWidgetWrapper.h"

#include "Velmor/Views/CustomWidgets/ICustomGraphics.h"
#include "Velmor/Views/CustomWidgets/ICustomKeyboardHandler.h"
#include "Velmor/Views/CustomWidgets/ICustomMouseHandler.h"
#include "Velmor/Views/CustomWidgets/ICustomWidget.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/DrawTypes.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Images/NativeImages.h"

#include <algorithm>

namespace Velmor::AppEngine
{

namespace
{

/** Owned by the model: forwards its disconnection to a wrapper that may already be gone. */
class CWrapperDisconnectRelay final : public Core::IDisconnect
{
public:
    explicit CWrapperDisconnectRelay(std::shared_ptr<CCustomWidgetWrapper* const> wrapper)
        : mWrapper(std::move(wrapper))
    {
    }
    void Disconnect() override
    {
        if (CCustomWidgetWrapper* wrapper = *mWrapper; wrapper != nullptr)
            wrapper->Disconnect();
    }

private:
    // Shares the cell that holds the wrapper's address, not the wrapper, so the relay never
    // prolongs the wrapper's life.
    std::shared_ptr<CCustomWidgetWrapper* const> mWrapper;
};

} // namespace

ICustomGraphics* CCustomWidgetGraphics::Custom() const
{
    return mWidget != nullptr ? mWidget->GetGraphics() : nullptr;
}

void CCustomWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
    auto context = static_cast<Graphics::BitmapContextRef>(surface.QueryInterface(Graphics::kNativeContextInterfaceId));
    ICustomGraphics* graphics = Custom();
    // Custom graphics draw on the native context only, so a surface that offers none shows nothing
    // of them.
    if (context == nullptr || graphics == nullptr)
        return;
    // Drawing still pending on the surface has to land before the custom graphics write to the
    // native context directly; otherwise the two could end up in the wrong order.
    surface.FlushToNative();
    // Paired with the restore below, so that the transform, the clip and whatever state the custom
    // graphics change do not leak into later native drawing.
    Graphics::SaveNativeContextState(context);
    // Without a Cairo context the custom graphics draw with the native transform and clip as they
    // stand.
    if (auto* cr = static_cast<cairo_t*>(surface.QueryInterface(Graphics::kCairoContextInterfaceId)); cr != nullptr)
    {
        Graphics::ApplyCairoTransformToNativeContext(cr, context);
        Graphics::ClipNativeContextToCairoClip(cr, context);
    }
    graphics->Draw(context);
    Graphics::RestoreNativeContextState(context);
    // The pixels changed behind the surface's back, so it has to be told; this is the counterpart
    // of the flush above.
    surface.MarkDirty();
}

bool CCustomWidgetGraphics::HitTest(const Core::C2DPoint& point)
{
    ICustomGraphics* graphics = Custom();
    return graphics != nullptr && graphics->HitTest(point.x, point.y);
}

bool CCustomWidgetGraphics::IsTransparent()
{
    ICustomGraphics* graphics = Custom();
    // Without custom graphics nothing is painted, so the area must count as transparent for what
    // lies behind it to show.
    return graphics == nullptr || graphics->IsTransparent();
}

void CCustomWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    if (ICustomGraphics* graphics = Custom(); graphics != nullptr)
    {
        // Only the custom graphics see the limited values: a size of -1 by 30 reaches them as 0 by
        // 30, while the base class stores -1 by 30.
        graphics->SetWidth(std::max(size.width, 0));
        graphics->SetHeight(std::max(size.height, 0));
    }
    C2DGraphicsBase::SetSize(size);
}

template <class TEvent>
bool CCustomWidgetMouseHandler::Handled(TEvent& event, bool (ICustomMouseHandler::*handler)(TEvent&))
{
    // Without a widget or a mouse handler the answer is false, which sends the event on to the
    // base target.
    ICustomMouseHandler* custom = mWidget != nullptr ? mWidget->GetMouseHandler() : nullptr;
    return custom != nullptr && (custom->*handler)(event);
}

// Each handler: the custom widget's answer true stops the event; otherwise it goes on.
#define VELMOR_CUSTOM_MOUSE_HANDLER(Name, Event)                                                                       \
    void CCustomWidgetMouseHandler::Name(Event& event)                                                                 \
    {                                                                                                                  \
        if (!Handled(event, &ICustomMouseHandler::Name))                                                               \
            GUI::CMouseTarget::Name(event);                                                                            \
    }
// Each line defines one handler that uses the same name in the custom interface and in the base
// target. The event type differs for leave and wheel, and the template deduces it. OnMouseMove is
// written out separately because it returns a result.
VELMOR_CUSTOM_MOUSE_HANDLER(OnLeftButtonDown, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnLeftButtonUp, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnLeftClick, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnLeftDoubleClick, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnRightButtonDown, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnRightButtonUp, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnRightClick, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnRightDoubleClick, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnMouseEnter, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnMouseHover, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnMouseTrack, GUI::IMouseEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnMouseLeave, GUI::IEvent)
VELMOR_CUSTOM_MOUSE_HANDLER(OnMouseWheel, GUI::IMouseWheelEvent)
#undef VELMOR_CUSTOM_MOUSE_HANDLER

bool CCustomWidgetMouseHandler::OnMouseMove(GUI::IMouseEvent& event)
{
    // The base target is asked only when the custom handler declines; a true from either one is
    // the answer.
    return Handled(event, &ICustomMouseHandler::OnMouseMove) || GUI::CMouseTarget::OnMouseMove(event);
}

ICustomKeyboardHandler* CCustomWidgetKeyboardHandler::Custom() const
{
    return mWidget != nullptr ? mWidget->GetKeyboardHandler() : nullptr;
}

void CCustomWidgetKeyboardHandler::OnKeyDown(GUI::IKeyEvent& event)
{
    // A false answer is not final: the key press then continues to the base target.
    if (ICustomKeyboardHandler* custom = Custom(); custom != nullptr && custom->OnKeyDown(event))
        return;
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CCustomWidgetKeyboardHandler::OnKeyUp(GUI::IKeyEvent& event)
{
    if (ICustomKeyboardHandler* custom = Custom(); custom != nullptr && custom->OnKeyUp(event))
        return;
    GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CCustomWidgetKeyboardHandler::HandlesKey(GUI::IKeyEvent& event)
{
    // Here the custom handler's answer is final, even when it is false; the base target is asked
    // only when there is no custom handler.
    if (ICustomKeyboardHandler* custom = Custom(); custom != nullptr)
        return custom->HandlesKey(event);
    return GUI::CKeyboardTarget::HandlesKey(event);
}

void CCustomWidgetKeyboardHandler::OnFocusGained(GUI::IEvent& event)
{
    // Focus changes have no handled answer, so both sides are told, the custom handler first.
    if (ICustomKeyboardHandler* custom = Custom(); custom != nullptr)
        custom->OnFocusGained(event);
    GUI::CKeyboardTarget::OnFocusGained(event);
}

void CCustomWidgetKeyboardHandler::OnFocusLost(GUI::IEvent& event)
{
    if (ICustomKeyboardHandler* custom = Custom(); custom != nullptr)
        custom->OnFocusLost(event);
    GUI::CKeyboardTarget::OnFocusLost(event);
}

// The fallback targets are fetched with the CLightWidget qualifier on purpose: the overrides in
// this class return mMouse and mKeyboard, so an unqualified call would make each target its own
// fallback. The helpers copy the raw widget pointer, which stays valid because mWidget is not
// replaced before the destructor.
CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget)
    : mWidget(widget),
      mGraphics(widget),
      mMouse(&CLightWidget::GetUserMouseTarget(), widget),
      mKeyboard(&CLightWidget::GetUserKeyboardTarget(), widget),
      mLife(std::make_shared<CCustomWidgetWrapper*>(this))
{
    // The layout cell follows the wrapper's size, which NotifySizeChanged sets on the graphics.
    ConnectGraphics();
}

// The token is emptied first, so a relay or queued link step that looks from here on finds null.
// The graphics are disconnected while mGraphics still exists. mWidget is declared first and would
// otherwise be destroyed last, hence the explicit reset.
CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
    *mLife = nullptr;
    DisconnectGraphics();
    // Destroyed before the members that point to it, without disconnecting it first.
    mWidget.reset();
}

void CCustomWidgetWrapper::Disconnect()
{
    // The widget itself is kept, so drawing and input still reach it after the disconnection.
    if (mWidget != nullptr)
        mWidget->DisconnectFromModel();
}

void CCustomWidgetWrapper::Invalidate(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    CLightWidget::Invalidate(Core::C2DRectangle(x, y, width, height));
}

void CCustomWidgetWrapper::NotifySizeChanged()
{
    ICustomGraphics* graphics = mWidget != nullptr ? mWidget->GetGraphics() : nullptr;
    if (graphics == nullptr)
        return;
    const Core::C2DSize current = GetSize();
    const std::int32_t width = graphics->GetWidth();
    const std::int32_t height = graphics->GetHeight();
    // With a current size of 100 by 50 and graphics answering -1 by 80, the new size is 100 by 80.
    // SetSize also passes it to the custom graphics, so they are told the width that was filled in
    // for them.
    GetGraphics().SetSize(Core::C2DSize(width < 0 ? current.width : width, height < 0 ? current.height : height));
}

void CCustomWidgetWrapper::RegisterDisconnect(ISkinModel& model)
{
    // The model gets a relay instead of the wrapper, so its later disconnection does nothing if
    // the wrapper has already been destroyed.
    model.AddDisconnectable(new CWrapperDisconnectRelay(mLife), true);
}

} // namespace Velmor::AppEngine
