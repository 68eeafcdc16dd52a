// Tooltips of the current widget: PARAM_TOOLTIP shows a parameter's text (in the value format
// its attributes give), TOOLTIP a fixed text or a string's. Each is attached when the skin opens
// and hidden at every close.

#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/ISystemObject.h"
#include "Velmor/Views/Widgets/SystemTooltips.h"

#include <memory>

namespace Velmor::AppEngine::Detail
{

namespace
{

/** A tooltip as the skin data keeps it: created in its widget when the skin opens, and a close
    command that takes it off again. */
class CSkinTooltip final : public Core::ICommand, public GUI::IChildCreate
{
public:
    explicit CSkinTooltip(GUI::Widgets::CTooltipBase* tooltip) : mTooltip(tooltip) {}
    ~CSkinTooltip() override { mTooltip->Destroy(); }

    void Execute() override { mTooltip->Destroy(); }
    bool Create(GUI::ILightWidget& parent) override
    {
        auto* widget = dynamic_cast<GUI::CLightWidget*>(&parent);
        return widget != nullptr && mTooltip->Create(*widget);
    }
    bool Create(GUI::IWidget& parent) override
    {
        auto* widget = dynamic_cast<GUI::CWidget*>(&parent);
        return widget != nullptr && mTooltip->Create(*widget);
    }
    bool Create(GUI::IWindow& parent) override
    {
        auto* window = dynamic_cast<GUI::CWindow*>(&parent);
        return window != nullptr && mTooltip->Create(*window);
    }

private:
    std::unique_ptr<GUI::Widgets::CTooltipBase> mTooltip;
};

std::uint32_t TooltipRGB(const Containers::CAttributeColor& color)
{
    return static_cast<std::uint32_t>(color.red) << 16 | static_cast<std::uint32_t>(color.green) << 8 | color.blue;
}

Containers::CAttributeColor FromRGB(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

void ReadTooltipAttributes(GUI::Widgets::CTooltipBase& tooltip, const SkinAttributes& attributes)
{
    tooltip.SetBackgroundColor(
        TooltipRGB(Containers::GetColorAttribute(attributes, "background_color", FromRGB(tooltip.GetBackgroundColor()))));
    tooltip.SetTextColor(
        TooltipRGB(Containers::GetColorAttribute(attributes, "text_color", FromRGB(tooltip.GetTextColor()))));
    tooltip.SetDelay(Containers::GetIntAttribute(attributes, "delay_ms", -1));
    tooltip.SetShowTime(Containers::GetIntAttribute(attributes, "show_time_ms", -1));
    tooltip.SetShowOnClick(Containers::IsAttributeTrue(attributes, "show_on_click"));
}

/** Handed to the skin data, which hides it at every close and releases it on Unload, and attached
    to the current widget when the skin opens. */
void AttachTooltip(GUI::Widgets::CTooltipBase* tooltip, const SkinAttributes& attributes, CSkinBuildState& state)
{
    auto* kept = new CSkinTooltip(tooltip);
    state.mSkinUI.AddCloseCommand(kept);
    ReadTooltipAttributes(*tooltip, attributes);
    state.QueueOpenWindowCommand(*kept);
}

} // namespace

bool BeginParamTooltip(const SkinAttributes& attributes, CSkinBuildState& state)
{
    auto* tooltip = new GUI::Widgets::CSysParamTooltip();
    ConnectParamTextViewer(state, "param_id", tooltip->GetViewer(), attributes, "");
    // As the parameter's other texts: a skin may show more than the value ("{name}: {text_value}").
    const bool ok = state.mModelFactory.ReadValueFormatAttributes(tooltip->GetViewer().GetConverter(), attributes);
    AttachTooltip(tooltip, attributes, state);
    return ok;
}

bool BeginTooltip(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const char* stringId = attributes.GetValue("string_id");
    if (stringId != nullptr)
    {
        // The string's text is shown; "text" is not used.
        auto* tooltip = new GUI::Widgets::CSysStringTooltip();
        ConnectStringViewer(state, "string_id", tooltip->GetViewer(), attributes, "");
        AttachTooltip(tooltip, attributes, state);
        return true;
    }
    auto* tooltip = new GUI::Widgets::CTooltip();
    const char* text = attributes.GetValue("text");
    tooltip->SetText(text != nullptr ? text : "");
    AttachTooltip(tooltip, attributes, state);
    return true;
}

bool EndTooltip(CSkinBuildState&)
{
    return true;
}

} // namespace Velmor::AppEngine::Detail
