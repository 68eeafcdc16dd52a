// The pads: one widget that edits a parameter per axis: the scratch and click pads and the
// joystick (x, y and the wheel's z), the plain x/y pad and the zoom selector over a graph.

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinImageAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamJoystick.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/Views/GUIWidgets/WidgetValueWrappers.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

using namespace DataModel::GUIWidgets;
using DataModel::Controls::CParamControl;

// The order matches PadAxes, so one loop index picks both the prefix and its control.
// BeginParamScratchPad also tells the axes apart by the first character alone.
constexpr const char* kAxes[] = {"x_", "y_", "z_"};

// Lengths given in the skin grow with the element's own scale and with that of what encloses it:
// at 2 and 1.5 a length of 10 becomes 30.
double PadScale(const CSkinBuildState& state)
{
    return state.mElementScale * state.GetEnclosingScale();
}

// Only the presence of the attribute counts, not whether an object with that id exists; an empty
// value still makes the axis count as connected.
bool HasParam(const SkinAttributes& attributes, const char* prefix)
{
    return attributes.GetValue((std::string(prefix) + "param_id").c_str()) != nullptr;
}

// An unconnected pad is logged but not treated as a failure: the callers leave their result
// unchanged and go on to build the widget.
void WarnUnconnected(CSkinBuildState& state, const char* axes)
{
    state.Log(1,
              std::string(state.mParser.GetCurrentElementName()) + ", not connected to any parameter (" + axes + ")");
}

/** "reset_modifier_key" (Alt, or Ctrl when "ctrl"), "reverse_mouse_wheel" and "double_click"
    ("reset" writes the defaults) of a pad's mouse. */
template <class TMouse>
void ReadPadMouseAttributes(TMouse& mouse, const SkinAttributes& attributes)
{
    mouse.SetResetModifierKey(Containers::IsAttributeEqual(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    mouse.SetReverseMouseWheel(Containers::IsAttributeEqual(attributes, "reverse_mouse_wheel", "true"));
    mouse.SetDoubleClickResets(Containers::IsAttributeEqual(attributes, "double_click", "reset"));
}

// The pointers lead to controls that belong to the pad, so the array must not outlive it. Index 0
// is x, 1 is y and 2 is z, as in kAxes.
template <class TPad>
std::array<CParamControl*, 3> PadAxes(TPad& pad)
{
    return {&pad.GetXControl(), &pad.GetYControl(), &pad.GetZControl()};
}

/** The joystick and the click pad: a connected axis reads its enabled attribute (and publishes it);
    a missing one is disabled, which also turns the wheel's z off. */
template <class TPad>
bool ConnectEnabledAxes(TPad& pad, const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = true;
    // Kept apart from the result: it decides on the warning, while "ok" reports attributes that
    // could not be read.
    bool any = false;
    const auto axes = PadAxes(pad);
    for (int i = 0; i < 3; ++i)
    {
        if (!HasParam(attributes, kAxes[i]))
        {
            axes[i]->SetEnabled(false);
            continue;
        }
        any = true;
        ConnectParamControl(state, "param_id", *axes[i], attributes, kAxes[i]);
        // The call stands before "&& ok", so a failure on x does not keep y and z from being read.
        ok = state.mModelFactory.ReadEnabledAttribute(*axes[i], attributes, kAxes[i]) && ok;
    }
    if (!any)
        WarnUnconnected(state, "x, y or z");
    return ok;
}

// Reads the response settings of all three axes, including those without a parameter, since their
// zoom, offset or value can still be published under the element's id.
template <class TPad>
bool ReadAxesAttributes(TPad& pad, const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = true;
    const auto axes = PadAxes(pad);
    for (int i = 0; i < 3; ++i)
        ok = ReadParamControlAttributes(state, *axes[i], attributes, kAxes[i]) && ok;
    return ok;
}

/** The joystick's handle in its five states from "thumb_image" and its state forms. */
void LoadThumbImages(CImageJoystickGraphics& graphics, const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Pairs the ending of an attribute name with the slot of the drawer that its picture fills.
    struct SState
    {
        const char* suffix;
        PushableWidget::EStateValue slot;
    };
    using PushableWidget::EStateValue;
    // The numbers are slots of the widget state, not positions in this table: "_hover" goes to 3
    // although it is listed before "_focus", which goes to 2. The null suffix stands for plain
    // "thumb_image".
    const SState states[] = {{nullptr, static_cast<EStateValue>(1)},
                             {"_disabled", static_cast<EStateValue>(0)},
                             {"_hover", static_cast<EStateValue>(3)},
                             {"_focus", static_cast<EStateValue>(2)},
                             {"_pushed", static_cast<EStateValue>(4)}};
    Graphics::IGraphicResourcesManager& resources = GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager();
    for (const SState& entry : states)
    {
        // For the plain image the second part is null, so the part count passed below is 1 and the
        // null is left out of the name.
        const char* parts[] = {"thumb_image", entry.suffix};
        const SSkinImage image = LoadImageAttribute(state.mParser, resources, attributes, parts,
                                                    entry.suffix != nullptr ? 2 : 1, PadScale(state));
        // A state without a picture is skipped and its slot in the drawer stays as it was; the
        // other states are still loaded.
        if (image.image == nullptr)
            continue;
        // The drawer takes its own shares.
        if (image.alpha)
            graphics.SetImage(entry.slot, image.image.get(), image.mouseMask.get(), 255);
        else
            graphics.SetImage(entry.slot, image.image.get(), image.mouseMask.get());
    }
}

} // namespace

// Records the ids that a pad refers to in the factory's set of required ids. The Begin functions
// query the same set once, while they build, to decide what to publish, so an id recorded after
// that has no effect on an element already built.
bool CollectPadIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CollectDragDropIds(attributes, state);
    // The list joins the prefixes of all the pads here; those an element does not use have no
    // attribute and are passed over. A new axis prefix must be added here as well as in its Begin
    // function.
    for (const char* axis : {"x_", "y_", "z_", "x_zoom_", "y_zoom_", "x_offset_", "y_offset_"})
        if (const char* id = attributes.GetValue((std::string(axis) + "param_id").c_str()); id != nullptr)
            state.mModelFactory.GetRequiredObjectIds().AddObjectId(id);
    return true;
}

// Builds the scratch pad in a fixed order: connect the axes, read their settings, set and publish
// the pixel ranges, then size and place the widget. Errors are gathered in the result instead of
// ending the build.
bool BeginParamScratchPad(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // A failed style is remembered and merged in later, so the pad is still created and placed.
    const bool style = state.BeginElementStyle(attributes, false);
    auto* pad = new CParamScratchPad();
    const auto axes = PadAxes(*pad);
    bool any = false;
    // Unlike ConnectEnabledAxes, this loop reads no enabled attribute and leaves x and y as they
    // are when they have no parameter.
    for (int i = 0; i < 3; ++i)
        if (HasParam(attributes, kAxes[i]))
        {
            ConnectParamControl(state, "param_id", *axes[i], attributes, kAxes[i]);
            any = true;
        }
    // Without a z parameter the wheel and the z keys do nothing.
    if (!HasParam(attributes, "z_"))
        pad->GetZControl().SetEnabled(false);
    ReadPadMouseAttributes(pad->GetMouseControl(), attributes);
    if (!any)
        WarnUnconnected(state, "x, y or z");
    // The axes are read before "style" is looked at, so a failed style does not skip them.
    bool ok = ReadAxesAttributes(*pad, attributes, state) && style;

    const std::string id = attributes.GetValue("id") != nullptr ? attributes.GetValue("id") : "";
    ISkinModelExposure& required = state.mModelFactory.GetRequiredObjectIds();
    for (const char* axis : kAxes)
    {
        const std::string name = std::string(axis) + "pixel_range";
        // -1 doubles as "not given" and keeps the pad's own range, so a skin that writes -1 gets
        // the same result as one that leaves the attribute out.
        const int range = Containers::GetIntAttribute(attributes, name.c_str(), -1);
        if (range != -1)
        {
            // The range is scaled before it is rounded and clamped: 100 at a scale of 1.5 gives
            // 150 pixels.
            const int pixels = state.ClampLength(RoundSkinPixels(range * PadScale(state)), 0, name.c_str());
            if (axis[0] == 'x')
                pad->SetXPixelRange(pixels);
            else if (axis[0] == 'y')
                pad->SetYPixelRange(pixels);
            else
                pad->SetZPixelRange(pixels);
        }
        // For an element "pad" the x range is published as "pad.x_pixel_range". The range above
        // has been applied by now, whether or not anything refers to this id.
        const std::string fullId = id + "." + name;
        if (id.empty() || !required.IsObjectIdIncluded(fullId.c_str()))
            continue;
        std::unique_ptr<DataModel::Controls::IParamObject> param = CreatePixelRangeParam(*pad, axis[0], fullId.c_str());
        // Its info attributes go after the range so that they override it.
        using CRangeWrapper = DataModel::TCaptureValueWrapper<CParamScratchPad, DataModel::Objects::IConstParamInfo,
                                                              DataModel::Objects::CParamInfo, int, int>;
        // The cast is to a reference and throws on a mismatch, so the arguments of CRangeWrapper
        // must stay the same as those of the type that CreatePixelRangeParam makes.
        const bool read = state.mModelFactory.ReadParamInfoAttributes(
            dynamic_cast<CRangeWrapper&>(*param).GetInfoForChange(), attributes, name.c_str());
        // AddParam comes first in the chain, so the released object reaches the model even when
        // its info attributes failed to read or an earlier step did.
        ok = state.mModelFactory.GetModel().AddParam(fullId.c_str(), param.release(), &required, true) && read && ok;
    }
    ok = ExposePushedState(state, pad->GetWidgetState(), attributes) && ok;
    const SPlacement placement = SizeDrawnArea(pad->GetGraphics(), attributes, state, true);
    // Placing is evaluated before "ok": a pad with a bad attribute is placed all the same, and the
    // caller still learns of the failure.
    return state.PlaceLightWidget(*pad, attributes, placement, true) && ok;
}

// Follows the steps of the click pad and adds what is drawn: the thumb pictures, the margins and
// the thumb's size are set before the drawn area is measured.
bool BeginImageParamJoystick(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* joystick = new CGUIImageParamJoystick();
    ok = ConnectEnabledAxes(*joystick, attributes, state) && ok;
    ReadPadMouseAttributes(joystick->GetMouseControl(), attributes);
    ok = ReadAxesAttributes(*joystick, attributes, state) && ok;
    CImageJoystickGraphics& graphics = joystick->GetJoystickGraphics();
    LoadThumbImages(graphics, attributes, state);
    const double scale = PadScale(state);
    // "margin" is the default for both directions and the specific attributes override it. With
    // margin 4, v_margin 10 and a scale of 2, the horizontal margin becomes 8 and the vertical one
    // 20, before clamping.
    const int margin = Containers::GetIntAttribute(attributes, "margin", 0);
    const int hMargin = Containers::GetIntAttribute(attributes, "h_margin", margin);
    const int vMargin = Containers::GetIntAttribute(attributes, "v_margin", margin);
    graphics.SetHorizontalMargin(state.ClampLength(RoundSkinPixels(hMargin * scale), 0, "h_margin"));
    graphics.SetVerticalMargin(state.ClampLength(RoundSkinPixels(vMargin * scale), 0, "v_margin"));
    // The thumb's size is in pixels as read; -1 keeps its picture's.
    const int thumbWidth = Containers::GetIntAttribute(attributes, "thumb_width", -1);
    const int thumbHeight = Containers::GetIntAttribute(attributes, "thumb_height", -1);
    // Any negative size, not just -1, is turned into -1; width and height are decided separately,
    // so one can be fixed while the other follows the picture.
    graphics.SetHandleSize(Core::C2DSize(thumbWidth < 0 ? -1 : state.ClampLength(thumbWidth, 0, "thumb_width"),
                                         thumbHeight < 0 ? -1 : state.ClampLength(thumbHeight, 0, "thumb_height")));
    ok = ExposePushedState(state, joystick->GetWidgetState(), attributes) && ok;
    const SPlacement placement = SizeDrawnArea(joystick->GetGraphics(), attributes, state, true);
    return state.PlaceLightWidget(*joystick, attributes, placement, true) && ok;
}

// Connects and reads the axes as the joystick does, but loads no pictures and sets no margins,
// because the widget is invisible.
bool BeginParamClickPad(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* pad = new CGUIInvisibleParamPad();
    ok = ConnectEnabledAxes(*pad, attributes, state) && ok;
    ReadPadMouseAttributes(pad->GetMouseControl(), attributes);
    ok = ReadAxesAttributes(*pad, attributes, state) && ok;
    ok = ExposePushedState(state, pad->GetWidgetState(), attributes) && ok;
    const SPlacement placement = SizeDrawnArea(pad->GetGraphics(), attributes, state, true);
    return state.PlaceLightWidget(*pad, attributes, placement, true) && ok;
}

// Handles x and y alone. It reads no mouse attributes and publishes no pushed state, and an axis
// without a parameter is not disabled.
bool BeginParamXYPad(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool style = state.BeginElementStyle(attributes, false);
    auto* pad = new CGUIParamMouseCoordinates();
    const bool x = HasParam(attributes, "x_");
    const bool y = HasParam(attributes, "y_");
    if (x)
        ConnectParamControl(state, "param_id", pad->GetXControl(), attributes, "x_");
    if (y)
        ConnectParamControl(state, "param_id", pad->GetYControl(), attributes, "y_");
    if (!x && !y)
        WarnUnconnected(state, "x or y");
    // Both axes are read even if unconnected, so their settings can still be published.
    bool ok = ReadParamControlAttributes(state, pad->GetXControl(), attributes, "x_") && style;
    ok = ReadParamControlAttributes(state, pad->GetYControl(), attributes, "y_") && ok;
    const SPlacement placement = SizeDrawnArea(pad->GetGraphics(), attributes, state, true);
    return state.PlaceLightWidget(*pad, attributes, placement, true) && ok;
}

bool BeginXYZoomSelectPad(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool style = state.BeginElementStyle(attributes, false);
    auto* selector = new CGUIXYZoomSelector();
    // One table drives both loops below, so connecting and reading cannot drift apart. The
    // prefixes must match those in CollectPadIds.
    const std::array<std::pair<const char*, CParamControl*>, 6> axes = {{
        {"x_", &selector->GetXControl()},
        {"y_", &selector->GetYControl()},
        {"x_zoom_", &selector->GetXZoomControl()},
        {"y_zoom_", &selector->GetYZoomControl()},
        {"x_offset_", &selector->GetXOffsetControl()},
        {"y_offset_", &selector->GetYOffsetControl()},
    }};
    for (const auto& [prefix, control] : axes)
        if (HasParam(attributes, prefix))
            ConnectParamControl(state, "param_id", *control, attributes, prefix);
    // White is used when the skin gives no colour.
    const Containers::CAttributeColor color = Containers::GetColorAttribute(attributes, "color", {255, 255, 255});
    selector->GetSelectorGraphics().SetColor(color.red, color.green, color.blue);
    selector->GetMouseControl().SetResetModifier(
        Containers::IsAttributeEqual(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    bool ok = style;
    // All six controls are read, whether connected or not, and the call before "&& ok" keeps one
    // failure from skipping the rest.
    for (const auto& [prefix, control] : axes)
        ok = ReadParamControlAttributes(state, *control, attributes, prefix) && ok;
    const SPlacement placement = SizeDrawnArea(selector->GetGraphics(), attributes, state, true);
    return state.PlaceLightWidget(*selector, attributes, placement, true) && ok;
}

} // namespace Velmor::AppEngine::Detail
