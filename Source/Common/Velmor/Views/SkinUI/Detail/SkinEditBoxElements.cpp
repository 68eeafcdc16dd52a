// Text boxes: TEXT_EDIT_BOX edits a string, PARAM_TEXT_EDIT_BOX a parameter's value as text. They
// are light widgets drawn like the toolkit's fields: a native widget inside the skin's view would
// get neither the view's input nor its drawing.

#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinTextAttributes.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Views/GUIWidgets/CGUISysEditBoxes.h"

namespace Velmor::AppEngine::Detail
{

namespace
{

/** The box's colours, frame and typing behaviour, then its place: a fixed size (100 by 20 unless
    given), registered with the skin data. */
bool PlaceEditBox(DataModel::GUIWidgets::CGUISysEditBoxBase& box, const SkinAttributes& attributes,
                  CSkinBuildState& state)
{
    SEditBoxStyle current;
    current.textColor = !state.mTextColors.empty() ? state.mTextColors.back() : state.mRoot.textColor;
    const SEditBoxStyle style = ReadTextEditBoxAttributes(attributes, current);
    box.SetLook({style.textColor, style.editBackground, style.bordered});
    box.GetBox().SetChangeOnType(style.changeOnType);
    SPlacement placement;
    placement.size = Core::C2DSize(style.width, style.height);
    placement.fitWidth = false;
    placement.fitHeight = false;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = true;
    return state.PlaceLightWidget(box, attributes, placement, true);
}

} // namespace

bool BeginTextEditBox(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUISysStringEditBox();
    ConnectStringControl(state, "string_id", box->GetControl(), attributes, "");
    return PlaceEditBox(*box, attributes, state) && ok;
}

bool BeginParamTextEditBox(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUISysParamTextEditBox();
    ConnectParamTextControl(state, "param_id", box->GetControl(), attributes, "");
    const bool placed = PlaceEditBox(*box, attributes, state) && ok;
    state.mSkinUI.AddCapture(&box->GetControl());
    return placed;
}

} // namespace Velmor::AppEngine::Detail
