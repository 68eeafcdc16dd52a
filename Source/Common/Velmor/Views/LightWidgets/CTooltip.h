#pragma once

#include "Velmor/Core/Ownership/THolder.h"
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/Graphics/Fonts/IFont.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmor::GUI::Widgets
{

/** A tooltip attached to a native widget, to a light widget (through the widget hosting it) or to
    a window's content, whose text comes from a text source read each time it is about to show:
    a text changed while it shows appears the next time. The widget window shows it when the mouse
    rests there. Attached to a light widget, it covers the light widget's current place while the
    light widget is visible and hit there; a light widget must not go before its tooltip detaches.
    [main thread] */
class CTooltipBase : private ITooltipSource
{
public:
    explicit CTooltipBase(DataModel::TIConstCaptureValue<const char*>& text) : mText(text) {}
    ~CTooltipBase() override { Destroy(); }
    CTooltipBase(const CTooltipBase&) = delete;
    CTooltipBase& operator=(const CTooltipBase&) = delete;

    /** Attaching first detaches. False when the light widget has no host widget. */
    bool Create(CLightWidget& widget);
    bool Create(CWidget& widget);
    /** To the window's content; false without one. */
    bool Create(CWindow& window);
    /** Detaches. */
    void Destroy();
    bool IsAttached() const { return mHost != nullptr; }

    // A skin's appearance settings: accepted, without effect on this platform.
    void SetBackgroundColor(std::uint32_t) {}
    std::uint32_t GetBackgroundColor() const { return 0; }
    void SetTextColor(std::uint32_t) {}
    std::uint32_t GetTextColor() const { return 0; }
    void SetDelay(int) {}
    void SetShowTime(int) {}
    void SetShowOnClick(bool) {}
    /** Keeps a copy. */
    void SetFont(const Graphics::IFont& font) { mFont.reset(font.Clone()); }
    const Graphics::IFont* GetFont() const { return mFont.get(); }

private:
    bool GetTooltipText(Core::C2DPoint point, std::string& text) override;
    void OnTooltipWidgetGone() override;

    DataModel::TIConstCaptureValue<const char*>& mText;
    CWidget* mHost = nullptr;
    CLightWidget* mLightWidget = nullptr;
    std::unique_ptr<Graphics::IFont> mFont;
};

/** A tooltip that owns its text. */
class CTooltip : public Core::THolder<DataModel::CCaptureText>, public CTooltipBase
{
public:
    CTooltip() : Core::THolder<DataModel::CCaptureText>(""), CTooltipBase(mHeld) {}
    /** Detaches before the text goes. */
    ~CTooltip() override { Destroy(); }
    void SetText(const char* text) { mHeld.SetValue(text); }
    const char* GetText() const { return mHeld.GetValue(); }
};

} // namespace Velmor::GUI::Widgets
