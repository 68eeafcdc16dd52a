/*
 * Attaches a tooltip source to a host widget and answers its text queries. Each Create detaches
 * first, so one host at most holds this source, and a failed Create leaves it detached.
 * mLightWidget is set only for light widgets and selects the area test in GetTooltipText.
 */
#include "Velmor/Views/LightWidgets/CTooltip.h"

namespace Velmor::GUI::Widgets
{

bool CTooltipBase::Create(CLightWidget& widget)
{
    Destroy();
    auto* host = dynamic_cast<CWidget*>(widget.GetHost());
    if (host == nullptr)
        return false;
    mHost = host;
    mLightWidget = &widget;
    mHost->AddTooltipSource(*this);
    return true;
}

bool CTooltipBase::Create(CWidget& widget)
{
    Destroy();
    mHost = &widget;
    mHost->AddTooltipSource(*this);
    return true;
}

bool CTooltipBase::Create(CWindow& window)
{
    if (CWidget* content = window.GetContent())
        return Create(*content);
    Destroy();
    return false;
}

void CTooltipBase::Destroy()
{
    if (mHost != nullptr)
        mHost->RemoveTooltipSource(*this);
    mHost = nullptr;
    mLightWidget = nullptr;
}

// The host is going away, so its pointer must be dropped before a later Destroy would use it.
void CTooltipBase::OnTooltipWidgetGone()
{
    Destroy();
}

bool CTooltipBase::GetTooltipText(Core::C2DPoint point, std::string& text)
{
    if (mHost == nullptr)
        return false;
    if (mLightWidget != nullptr)
    {
        // The light widget's place now: a widget of no size has none until it grows.
        const Core::C2DPoint origin = mLightWidget->GetAbsolutePosition();
        const Core::C2DSize size = mLightWidget->GetSize();
        // The point and the origin share the host's coordinates. The far edges are outside: a
        // width of 20 accepts x from 0 to 19.
        const Core::C2DPoint local(point.x - origin.x, point.y - origin.y);
        if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height || !mLightWidget->IsVisible() ||
            !mLightWidget->HitTest(local))
            return false;
    }
    else if (!mHost->IsVisible() || mHost->FindWidgetAt(point) == nullptr)
        return false;
    // A null text still counts as a hit and gives an empty string.
    const char* value = mText.GetValue();
    text = value != nullptr ? value : "";
    return true;
}

} // namespace Velmor::GUI::Widgets
