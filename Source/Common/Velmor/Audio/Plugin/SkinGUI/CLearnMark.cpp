/*
 * Marks one control by a translucent frame drawn over it and a tooltip shown at its centre. The
 * constructor adds the mark to the adapter's root widget, takes the focus and registers as a
 * tooltip source; the destructor undoes each step for which the other side still exists. The
 * adapter pointer is nulled through OnTooltipWidgetGone and the root is watched through a weak
 * life token, so either of them may go before the mark.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CLearnMark.h"

#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

namespace Velmor::Audio::Plugin
{

void CLearnMark::CDrawer::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    surface.GetSource().SetRGBA(1.0, 0.62, 0.1, 0.22);
    path.Clear();
    path.Rectangle(0, 0, size.width, size.height);
    surface.FillPath();
    surface.GetSource().SetRGB(1.0, 0.62, 0.1);
    surface.GetSettings().SetLineWidth(2.0);
    path.Clear();
    // The line is 2 wide and centred on its path, so the inset of 1 keeps it inside the widget: a
    // 100 by 20 control gets a 98 by 18 path.
    path.Rectangle(1, 1, size.width - 2, size.height - 2);
    surface.StrokePath();
}

bool CLearnMark::CKeys::HandlesKey(GUI::IKeyEvent& event)
{
    return event.GetKey() == GUI::Keys::kVirtualKeyEsc;
}

void CLearnMark::CKeys::OnKeyDown(GUI::IKeyEvent& event)
{
    // The cancel may delete the mark.
    if (event.GetKey() == GUI::Keys::kVirtualKeyEsc && mMark.mCancel)
    {
        // Runs a copy, because mCancel is destroyed with the mark while the call is still going
        // on.
        const std::function<void()> cancel = mMark.mCancel;
        cancel();
    }
}

CLearnMark::CLearnMark(GUI::CLightWidgetAdapter& adapter, const Core::C2DRectangle& rectangle,
                       std::function<void()> cancel)
    : mAdapter(&adapter), mCancel(std::move(cancel))
{
    mDrawer.SetSize(rectangle.GetSize());
    SetPosition(rectangle.GetOrigin());
    ConnectGraphics();
    SetMouseSensitive(false);
    SetAcceptFocus(true);
    if (GUI::CLightWidget* root = adapter.GetRootLightWidget())
    {
        mRootLife = root->GetLife();
        root->AddChild(*this, false, nullptr);
        SetFocus(true);
    }
    adapter.AddTooltipSource(*this);
    // Shown at once below the control, not only after a rest of the mouse.
    (void)adapter.ShowTooltipAt(Core::C2DPoint(rectangle.GetX() + rectangle.GetWidth() / 2,
                                               rectangle.GetY() + rectangle.GetHeight() / 2));
}

CLearnMark::~CLearnMark()
{
    if (mAdapter != nullptr)
        mAdapter->RemoveTooltipSource(*this);
    // The life token is asked before the parent is touched, since the parent may have gone
    // together with the root.
    if (const std::shared_ptr<char> alive = mRootLife.lock(); alive != nullptr)
    {
        if (GUI::CLightWidget* parent = GetParent())
            parent->RemoveChild(*this);
    }
    DisconnectGraphics();
}

bool CLearnMark::GetTooltipText(Core::C2DPoint point, std::string& text)
{
    const Core::C2DRectangle area = GetRectangle();
    // The right and bottom edges are outside: with x 10 and width 20, 10 is a hit and 30 is not.
    if (point.x < area.GetX() || point.y < area.GetY() || point.x >= area.GetX() + area.GetWidth() ||
        point.y >= area.GetY() + area.GetHeight())
        return false;
    text = kTooltip;
    return true;
}

} // namespace Velmor::Audio::Plugin
