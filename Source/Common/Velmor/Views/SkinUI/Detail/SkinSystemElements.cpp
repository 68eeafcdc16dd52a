// The toolkit's own controls placed by a skin: a check box and a pop-up list over a parameter, and
// a push button running an action.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/GUI/CDefaultButtonManager.h"
#include "Velmor/GUI/IWindow.h"
#include "Velmor/Views/Widgets/CSysActionButton.h"
#include "Velmor/Views/Widgets/SystemParamWidgetViews.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine::Detail
{

namespace
{

/** A check box's own side in pixels: the painted box without a title. */
constexpr int kCheckBoxSide = 16;

/** A pop-up list whose items are the texts of its parameter's values, one per step of an integer
    or two-state parameter (a real one has no steps to list). */
class CSkinParamDropDownList final : public GUI::Widgets::CSysParamDropDownListView
{
public:
    CSkinParamDropDownList() { mTexts.GetValueChangedEventProvider()->AddListener(mRefill); }
    ~CSkinParamDropDownList() override { mTexts.GetValueChangedEventProvider()->PurgeListener(&mRefill); }
    DataModel::Controls::CParamTextViewer& GetTextViewer() { return mTexts; }

private:
    std::vector<std::string> ValueTexts()
    {
        std::vector<std::string> texts;
        const DataModel::Controls::IConstParamObject* param = mTexts.GetParam();
        if (param == nullptr)
            return texts;
        const DataModel::Objects::IConstParamInfo& info = param->GetInfo();
        const double low = info.GetMinValue();
        const double high = info.GetMaxValue();
        if (!std::isfinite(low) || !std::isfinite(high) || high < low)
            return texts;
        std::vector<double> values;
        if (DataModel::Objects::IsTwoStateParamType(info.GetType()))
            values = {low, high};
        else if (info.GetType() == DataModel::Objects::EParamType::Integer && high - low < kMaxSkinMenuItems)
            for (double value = low; value <= high; value += 1.0)
                values.push_back(value);
        for (double value : values)
        {
            char* converted = nullptr;
            mTexts.GetConverter().ValueToText(converted, value);
            const std::unique_ptr<char[]> text(converted);
            std::string item = text != nullptr ? text.get() : "";
            // A parameter without a unit still gets the converter's space before it.
            item.erase(item.find_last_not_of(' ') + 1);
            texts.push_back(std::move(item));
        }
        return texts;
    }
    // The viewer's text changes with the value too: the items are made again only when differ.
    void Refill()
    {
        const std::vector<std::string> texts = ValueTexts();
        bool same = static_cast<int>(texts.size()) == GetList().GetItemsCount();
        for (std::size_t i = 0; same && i < texts.size(); ++i)
            same = texts[i] == GetList().GetItem(static_cast<int>(i));
        if (same)
            return;
        GetList().RemoveAllItems();
        RemoveAllItems();
        for (const std::string& text : texts)
            AddParamItem(text.c_str());
    }

    DataModel::Controls::CParamTextViewer mTexts;
    Core::TCommand<CSkinParamDropDownList> mRefill{this, &CSkinParamDropDownList::Refill};
};

/** "width" and "height" in skin units, the natural size (in skin units) by default, become the
    widget's size in pixels, each side bounded to kMaxSkinSide with a warning; the layout cell then
    takes the widget's own size. */
bool PlaceSystemWidget(GUI::CWidget& widget, const Core::C2DSize& natural, const SkinAttributes& attributes,
                       CSkinBuildState& state)
{
    const double scale = state.mElementScale * state.GetEnclosingScale();
    auto side = [&](const char* name, int fallback) {
        const int units = Containers::GetIntAttribute(attributes, name, fallback);
        return state.ClampLength(scale > 0.0 ? RoundSkinPixels(units * scale) : 0, 0, name);
    };
    widget.SetSize(Core::C2DSize(side("width", natural.width), side("height", natural.height)));
    SPlacement placement;
    placement.size = Core::C2DSize(0, 0);
    placement.fitWidth = false;
    placement.fitHeight = false;
    placement.applySize = false;
    return state.PlaceNativeWidget(widget, attributes, placement, true);
}

bool IsTrueAttribute(const SkinAttributes& attributes, const char* name)
{
    return Containers::IsAttributeEqual(attributes, name, "true") || Containers::IsAttributeEqual(attributes, name, "1");
}

} // namespace

bool BeginSystemParamCheckBox(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* box = new GUI::Widgets::CSysParamCheckBoxView();
    DataModel::Controls::CParamControl& control = box->GetBox().GetControl();
    ConnectParamControl(state, "param_id", control, attributes, "");
    ok = ReadParamControlAttributes(state, control, attributes, "") && ok;
    const bool push = IsTrueAttribute(attributes, "button_style");
    box->SetPushButtonStyle(push);
    // The natural size is in pixels whatever the scale: a side not given keeps it.
    const double scale = state.mElementScale * state.GetEnclosingScale();
    const Core::C2DSize pixels = push ? Core::C2DSize(GUI::Widgets::CButton::kDefaultWidth,
                                                      GUI::Widgets::CButton::kDefaultHeight)
                                      : Core::C2DSize(kCheckBoxSide, kCheckBoxSide);
    const Core::C2DSize natural = scale > 0.0 ? Core::C2DSize(RoundSkinPixels(pixels.width / scale),
                                                              RoundSkinPixels(pixels.height / scale))
                                              : Core::C2DSize(0, 0);
    return PlaceSystemWidget(*box, natural, attributes, state) && ok;
}

bool BeginSystemParamDropDownList(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* list = new CSkinParamDropDownList();
    DataModel::Controls::CParamControl& control = list->GetList().GetControl();
    ConnectParamControl(state, "param_id", control, attributes, "");
    ConnectParamTextViewer(state, "param_id", list->GetTextViewer(), attributes, "");
    ok = ReadParamControlAttributes(state, control, attributes, "") && ok;
    ok = state.mModelFactory.ReadValueFormatAttributes(list->GetTextViewer().GetConverter(), attributes) && ok;
    const Core::C2DSize natural(GUI::Widgets::CDropDownListWidgetBase::kDefaultWidth,
                                GUI::Widgets::CDropDownListWidgetBase::kDefaultHeight);
    return PlaceSystemWidget(*list, natural, attributes, state) && ok;
}

bool BeginSystemActionButton(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* button = new GUI::Widgets::CSysActionButton();
    ConnectAction(state, "action_id", button->GetControl(), attributes, "");
    state.mSkinUI.AddCapture(&button->GetControl());
    const bool isDefault = IsTrueAttribute(attributes, "default_button");
    if (GUI::IWindow* window = state.CurrentWidgetEntry().window)
    {
        GUI::CDefaultButtonManager& buttons = window->GetDefaultButtonManager();
        buttons.AddButton(*button);
        // The window's manager listens to the button, which goes with the skin.
        state.mSkinUI.AddDisconnectCommand(
            new Core::TCommand<GUI::CDefaultButtonManager>(&buttons, &GUI::CDefaultButtonManager::RemoveAll));
        if (isDefault)
            buttons.SetDefaultButton(button);
    }
    else if (isDefault)
        button->SetDefault(true);
    const Core::C2DSize natural(GUI::Widgets::CButton::kDefaultWidth, GUI::Widgets::CButton::kDefaultHeight);
    return PlaceSystemWidget(*button, natural, attributes, state) && ok;
}

} // namespace Velmor::AppEngine::Detail
