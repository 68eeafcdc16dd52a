// The parameter controls: knobs, buttons and meters that show a model parameter as a film-strip
// frame, toggle switches and menu buttons with a picture per state, and the invisible knob,
// slider, switch and menu button that only take the mouse over their area.

#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinImageAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamButton.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamDropDownList.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamMeters.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamToggleSwitch.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/Views/GUIWidgets/CSkinLinearParamSlider.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Graphics/Images/CImageCatalog.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

struct SStateImage
{
    // Null stands for the normal picture, whose attribute name has no state part.
    const char* suffix;
    // The drawer's number for the state. LoadFilmStrip casts it to the widget's EStateValue, while
    // LoadLinearTrack uses it directly as a catalog slot.
    int slot;
};

/** Half away from zero. */
int RoundControlLength(double value)
{
    // The cast cuts toward zero, so the half is added away from zero first: 2.5 gives 3 and -2.5
    // gives -3.
    return static_cast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

double PixelScale(const CSkinBuildState& state)
{
    // Pixels per skin unit: an element scale of 1.5 inside an enclosing scale of 2 gives 3.
    // Lengths read from attributes are multiplied by it, and drawn sizes are divided by it in
    // ToSkinUnits.
    return state.mElementScale * state.GetEnclosingScale();
}

/** A side in pixels back in skin units; nothing at a scale that is not positive. */
int ToSkinUnits(int pixels, double scale)
{
    // 45 pixels at scale 1.5 give 30 units. The test also keeps the division away from zero.
    return scale > 0.0 ? RoundControlLength(pixels / scale) : 0;
}

/** "images_count": a strip needs a frame, so a count below one reads as one. */
int ReadImagesCount(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // A missing attribute means two frames.
    const int count = Containers::GetIntAttribute(attributes, "images_count", 2);
    if (count >= 1)
        return count;
    state.Log(1, "images_count: " + std::to_string(count) + " is below 1; 1 is used");
    return 1;
}

/** Loads a film strip's state pictures into the drawer; answers the strip's largest length along
    its axis in pixels. */
template <class TState, class TGraphics>
int LoadFilmStrip(TGraphics& graphics, const SkinAttributes& attributes, CSkinBuildState& state,
                  std::initializer_list<SStateImage> states, bool vertical)
{
    Graphics::IGraphicResourcesManager& resources =
        GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager();
    int length = 0;
    for (const SStateImage& entry : states)
    {
        // The second part is null for the normal state, so the count passed below is then 1 and
        // the null is not counted as a part of the name.
        const char* parts[] = {"image", entry.suffix};
        const SSkinImage image = LoadImageAttribute(state.mParser, resources, attributes, parts,
                                                    entry.suffix != nullptr ? 2 : 1, PixelScale(state));
        // A state without a picture is skipped and its slot left as it is; this does not fail the
        // element.
        if (image.image == nullptr)
            continue;
        const Core::C2DSize size = image.image->GetSize();
        // State pictures may differ in length and the longest one counts: heights of 640 and 320
        // in a vertical strip answer 640. With no picture loaded the answer stays 0, which
        // FitFilmStrip takes as no bound.
        length = std::max(length, vertical ? size.height : size.width);
        // The catalog takes its own shares.
        if (image.alpha)
            graphics.SetImage(static_cast<TState>(entry.slot), image.image.get(), image.mouseMask.get(), 255);
        else
            graphics.SetImage(static_cast<TState>(entry.slot), image.image.get(), image.mouseMask.get());
    }
    return length;
}

/** A strip cut in more frames than it has pixels along its axis would draw empty frames: the
    count is bounded by the length, then the drawer takes the frame size. */
template <class TGraphics>
void FitFilmStrip(TGraphics& graphics, DataModel::Controls::IParamViewerConfig& config, int framesCount, int stripLength,
                  CSkinBuildState& state)
{
    // 200 frames on a strip 128 pixels long become 128. A length of 0 means no picture was loaded,
    // and the count is then left alone.
    if (stripLength > 0 && framesCount > stripLength)
    {
        state.Log(1, "images_count: " + std::to_string(framesCount) + " is more than the strip's " +
                         std::to_string(stripLength) + " pixels; " + std::to_string(stripLength) + " is used");
        // The frame count also sets the positions: a count the element gave stays.
        const int positions = config.GetPositionsCount();
        // The positions are read before this call because it changes them. If they equalled the
        // old frame count they came from it and now follow: 200 becomes 128. If the element asked
        // for 10, the 10 is put back.
        graphics.SetImagesCount(stripLength);
        if (positions != framesCount)
            config.SetPositionsCount(positions);
    }
    // Runs whether or not the count was reduced, and comes last because the frame size depends on
    // the pictures and on the final count.
    graphics.FitSize();
}

/** "reset_modifier_key", "reverse_mouse_wheel" and "orientation" of a knob's mouse. */
template <class TKnob>
void ReadKnobMouseAttributes(TKnob& knob, const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Modifier codes: 0 Alt, 3 Ctrl.
    knob.GetMouseControl().SetResetModifierKey(
        Containers::IsAttributeEqual(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    knob.GetMouseControl().SetReverseMouseWheel(Containers::IsAttributeEqual(attributes, "reverse_mouse_wheel", "true"));
    knob.SetHorizontal(Containers::IsAttributeEqual(attributes, "orientation", "horizontal"));
    // -1 stands for not given and keeps the knob's own range. Otherwise the value is in skin
    // units: 100 at a pixel scale of 1.5 gives a range of 150 pixels.
    const int pixelRange = Containers::GetIntAttribute(attributes, "pixel_range", -1);
    if (pixelRange != -1)
        knob.SetPixelRange(state.ClampLength(RoundControlLength(PixelScale(state) * pixelRange), 0, "pixel_range"));
}


/** The pictures of a linear drawer: the track from "image", the selected track from "image" and
    "_selected", the thumb from "thumb_image", each in the given states; then each part fits them. */
template <class TGraphics>
void LoadLinearTrack(TGraphics& graphics, const SkinAttributes& attributes, CSkinBuildState& state,
                     std::initializer_list<SStateImage> states)
{
    Graphics::IGraphicResourcesManager& resources =
        GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager();
    // One row per picture set: the parts its attribute names start with and the catalog it fills.
    // The catalogs are references into graphics, so the rows write straight into the drawer.
    struct SSet
    {
        const char* base;
        const char* selected;
        Graphics::CDynamicImageCatalog& catalog;
    };
    const SSet sets[] = {{"image", nullptr, graphics.GetTrack().GetUnselectedCatalog()},
                         {"image", "_selected", graphics.GetTrack().GetSelectedCatalog()},
                         {"thumb_image", nullptr, graphics.GetThumb().GetCatalog()}};
    for (const SSet& set : sets)
        for (const SStateImage& entry : states)
        {
            // The parts are packed without gaps, since the loader gets only a count. The hover
            // picture of the selected track uses "image", "_selected" and "_hover" with count 3;
            // the normal thumb uses "thumb_image" alone with count 1.
            const char* parts[3] = {set.base, nullptr, nullptr};
            int count = 1;
            if (set.selected != nullptr)
                parts[count++] = set.selected;
            if (entry.suffix != nullptr)
                parts[count++] = entry.suffix;
            const SSkinImage image =
                LoadImageAttribute(state.mParser, resources, attributes, parts, count, PixelScale(state));
            // A missing picture leaves its slot alone, so a skin need not supply each state of
            // each set.
            if (image.image == nullptr)
                continue;
            if (image.alpha)
                set.catalog.SetAlphaImage(entry.slot, image.image.get(), image.mouseMask.get(), 255);
            else
                set.catalog.SetImage(entry.slot, image.image.get(), image.mouseMask.get());
        }
    // Both parts are fitted only after all their pictures are loaded, because the fit works from
    // those pictures.
    graphics.GetTrack().FitSizeToImages();
    graphics.GetThumb().FitSizeToImages();
}

/** The natural size of a linear drawer; a given "width" or "height" stretches the track. */
template <class TGraphics>
void ApplyLinearSize(TGraphics& graphics, const SkinAttributes& attributes, CSkinBuildState& state)
{
    const double scale = PixelScale(state);
    // The natural size is the starting point and each given side replaces only its own. With
    // "width" 100 at scale 2 and no "height", the width becomes 200 pixels and the height stays
    // natural.
    Core::C2DSize size = graphics.GetNaturalSize();
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    // The length is limited twice: in skin units as read, where -1 means not given, and again in
    // pixels, since scaling can carry it out of range.
    if (width != -1)
        size.width = state.ClampLength(RoundControlLength(width * scale), 0, "width");
    if (height != -1)
        size.height = state.ClampLength(RoundControlLength(height * scale), 0, "height");
    graphics.SetSize(size);
}

/** "margin_before" and "margin_after" in pixels. */
template <class TGraphics>
void ReadLinearMargins(TGraphics& graphics, const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Margins are given in skin units and default to 0, so 4 at a pixel scale of 1.5 becomes 6
    // pixels.
    auto margin = [&](const char* name) {
        return state.ClampLength(
            RoundControlLength(Containers::GetIntAttribute(attributes, name, 0) * PixelScale(state)), 0, name);
    };
    graphics.SetMargins(margin("margin_before"), margin("margin_after"));
}

// Each entry names its slot, so the order of the entries carries no meaning. BeginImageParamKnob
// spells out the same five states itself, so a change here has to be made there too.
constexpr std::initializer_list<SStateImage> kPushableStates = {
    {nullptr, 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}, {"_pushed", 4}};

} // namespace

// Used by the controls that draw no picture and so have no size of their own. The size stays in
// skin units as read. A missing side reads as -1 and becomes size 0 with its fit flag set, while
// an explicit 0 gives size 0 without the flag.
SPlacement InvisiblePlacement(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    SPlacement placement;
    placement.size = Core::C2DSize(std::max(width, 0), std::max(height, 0));
    placement.fitWidth = width < 0;
    placement.fitHeight = height < 0;
    // Without a picture, taking the mouse is all such a control does, so sensitivity is the
    // default.
    placement.mouseSensitiveByDefault = true;
    return placement;
}

// Turns the size of a drawer, which is in pixels, into a placement in skin units: 90 by 60 pixels
// at scale 1.5 gives 60 by 40. The fit flags are off because the pictures have already settled the
// size. Call it only after the pictures are loaded and fitted.
SPlacement DrawnPlacement(const Core::C2DSize& pixels, CSkinBuildState& state, bool mouseSensitive)
{
    const double scale = PixelScale(state);
    SPlacement placement;
    placement.size = Core::C2DSize(ToSkinUnits(pixels.width, scale), ToSkinUnits(pixels.height, scale));
    placement.fitWidth = false;
    placement.fitHeight = false;
    placement.mouseSensitiveByDefault = mouseSensitive;
    return placement;
}

void LoadPushableImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics, const SkinAttributes& attributes,
                        CSkinBuildState& state)
{
    using DataModel::GUIWidgets::PushableWidget::EStateValue;
    // Each state here is one whole picture without frames, so the strip length is ignored and the
    // axis argument has no effect on the result.
    LoadFilmStrip<EStateValue>(graphics, attributes, state, kPushableStates, true);
    graphics.FitSize();
}


// Records the ids this element refers to, so it has to run before the model's objects are made. An
// element without "param_id" adds none here and still succeeds.
bool CollectControlIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CollectDragDropIds(attributes, state);
    // The model makes only the objects something refers to.
    if (const char* id = attributes.GetValue("param_id"); id != nullptr)
        state.mModelFactory.GetRequiredObjectIds().AddObjectId(id);
    return true;
}

bool BeginImageParamKnob(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // No Begin function in this group returns early. Failures gather in ok while the widget is
    // still built and placed, and the caller learns of them from the final result.
    bool ok = state.BeginElementStyle(attributes, false);
    auto* knob = new DataModel::GUIWidgets::CGUIImageParamKnob();
    ConnectParamControl(state, "param_id", knob->GetControl(), attributes, "");
    DataModel::GUIWidgets::CParamKnobGraphics& graphics = knob->GetKnobGraphics();
    const int framesCount = ReadImagesCount(attributes, state);
    // The frame count also sets the number of positions, so it is set before the control's
    // attributes are read; the other way round it would overwrite a count given by the element.
    graphics.SetImagesCount(framesCount);
    // The call stands left of && on purpose: it runs even when an earlier step failed, where "ok
    // && call" would skip it. The other Begin functions keep the same order.
    ok = ReadParamControlAttributes(state, knob->GetControl(), attributes, "") && ok;
    ReadKnobMouseAttributes(*knob, attributes, state);
    // "image_orientation" tells how the frames lie in the strip. It is separate from
    // "orientation", which ReadKnobMouseAttributes reads, so a vertical strip can serve a knob
    // with horizontal orientation.
    const bool horizontalStrip = Containers::IsAttributeEqual(attributes, "image_orientation", "horizontal");
    graphics.SetImageOrientation(horizontalStrip ? 0 : 1);
    using DataModel::GUIWidgets::PushableWidget::EStateValue;
    // The last argument picks the measured axis, height for a vertical strip and width for a
    // horizontal one. It must agree with the image orientation set above, or the frame count would
    // be checked against the wrong side.
    const int length = LoadFilmStrip<EStateValue>(
        graphics, attributes, state,
        {{nullptr, 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}, {"_pushed", 4}}, !horizontalStrip);
    FitFilmStrip(graphics, knob->GetControl(), framesCount, length, state);
    // The size is read after FitFilmStrip, when it is that of a single frame and not of the strip.
    return state.PlaceLightWidget(*knob, attributes, DrawnPlacement(graphics.GetSize(), state, true), true) && ok;
}

// Takes the same attributes as the image knob apart from the pictures and their frame count, so
// here nothing but the control's own attributes and its parameter decides the number of positions.
bool BeginInvisibleParamKnob(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* knob = new DataModel::GUIWidgets::CGUIInvisibleParamKnob();
    ConnectParamControl(state, "param_id", knob->GetControl(), attributes, "");
    ok = ReadParamControlAttributes(state, knob->GetControl(), attributes, "") && ok;
    ReadKnobMouseAttributes(*knob, attributes, state);
    return state.PlaceLightWidget(*knob, attributes, InvisiblePlacement(attributes, state), true) && ok;
}

// Follows the steps of the image knob with a viewer in place of a control: it shows the parameter
// and reads no mouse attributes, and its placement is not mouse sensitive by default.
bool BeginImageParamMeter(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* meter = new DataModel::GUIWidgets::CGUIImageParamMeter();
    ConnectParamViewer(state, "param_id", meter->GetViewer(), attributes, "");
    DataModel::GUIWidgets::CGUIImageParamMeterGraphics& graphics = meter->GetMeterGraphics();
    const int framesCount = ReadImagesCount(attributes, state);
    graphics.SetImagesCount(framesCount);
    ok = ReadParamViewerAttributes(state, meter->GetViewer(), attributes) && ok;
    const bool horizontalStrip = Containers::IsAttributeEqual(attributes, "image_orientation", "horizontal");
    graphics.SetImageOrientation(horizontalStrip ? 0 : 1);
    using DataModel::GUIWidgets::InactiveWidget::EStateValue;
    // The slots belong to InactiveWidget here, not PushableWidget: a meter has only a normal and a
    // disabled picture.
    const int length =
        LoadFilmStrip<EStateValue>(graphics, attributes, state, {{nullptr, 1}, {"_disabled", 0}}, !horizontalStrip);
    FitFilmStrip(graphics, meter->GetViewer(), framesCount, length, state);
    return state.PlaceLightWidget(*meter, attributes, DrawnPlacement(graphics.GetSize(), state, false), true) && ok;
}

// Draws through the same graphics class as the knob, so the rules on frame count, strip axis and
// positions are the same. Its clicks go through GetUserControl instead of a knob's mouse control,
// so the reset key is read here and not by ReadKnobMouseAttributes.
bool BeginImageParamButton(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIImageParamButton();
    ConnectParamControl(state, "param_id", button->GetControl(), attributes, "");
    DataModel::GUIWidgets::CParamKnobGraphics& graphics = button->GetButtonGraphics();
    const int framesCount = ReadImagesCount(attributes, state);
    graphics.SetImagesCount(framesCount);
    button->GetUserControl().SetResetModifierKey(
        Containers::IsAttributeEqual(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    // Looping is on unless the skin says "false" or "0".
    button->SetLoop(!Containers::IsAttributeEqual(attributes, "loop", "false") &&
                    !Containers::IsAttributeEqual(attributes, "loop", "0"));
    ok = ReadParamControlAttributes(state, button->GetControl(), attributes, "") && ok;
    const bool horizontalStrip = Containers::IsAttributeEqual(attributes, "image_orientation", "horizontal");
    graphics.SetImageOrientation(horizontalStrip ? 0 : 1);
    using DataModel::GUIWidgets::PushableWidget::EStateValue;
    const int length = LoadFilmStrip<EStateValue>(graphics, attributes, state, kPushableStates, !horizontalStrip);
    FitFilmStrip(graphics, button->GetControl(), framesCount, length, state);
    return state.PlaceLightWidget(*button, attributes, DrawnPlacement(graphics.GetSize(), state, true), true) && ok;
}

bool BeginImageParamToggleSwitch(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* toggle = new DataModel::GUIWidgets::CGUIImageParamToggleSwitch();
    // A switch has two positions from the start, set before the attributes are read and the
    // parameter is connected, so both of those steps find the count in place.
    toggle->GetControl().SetPositionsCount(2);
    ok = ReadParamControlAttributes(state, toggle->GetControl(), attributes, "") && ok;
    ConnectParamControl(state, "param_id", toggle->GetControl(), attributes, "");
    DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics = toggle->GetImageGraphics();
    // Must come before the placement below, which takes its size from the fitted pictures.
    LoadPushableImages(graphics, attributes, state);
    return state.PlaceLightWidget(*toggle, attributes, DrawnPlacement(graphics.GetSize(), state, true), true) && ok;
}

bool BeginInvisibleParamToggleSwitch(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* toggle = new DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch();
    ok = ReadParamControlAttributes(state, toggle->GetControl(), attributes, "") && ok;
    ConnectParamControl(state, "param_id", toggle->GetControl(), attributes, "");
    return state.PlaceLightWidget(*toggle, attributes, InvisiblePlacement(attributes, state), true) && ok;
}

bool BeginInvisibleParamSlider(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* slider = new DataModel::GUIWidgets::CGUIInvisibleParamLinearSlider();
    ConnectParamControl(state, "param_id", slider->GetControl(), attributes, "");
    ok = ReadParamControlAttributes(state, slider->GetControl(), attributes, "") && ok;
    ReadKnobMouseAttributes(*slider, attributes, state);
    // Kept in a variable because it serves twice: in skin units for the placement, and scaled to
    // pixels for the slider's own graphics.
    const SPlacement placement = InvisiblePlacement(attributes, state);
    // With neither side given there is no length to pass on, and the graphics keep the size they
    // have. A "width" of 40 and a "height" of 200 at scale 1.5 set 60 by 300 pixels.
    if (!placement.fitWidth || !placement.fitHeight)
    {
        const double scale = PixelScale(state);
        slider->GetGraphics().SetSize(
            Core::C2DSize(state.ClampLength(RoundControlLength(placement.size.width * scale), 0, "width"),
                          state.ClampLength(RoundControlLength(placement.size.height * scale), 0, "height")));
    }
    return state.PlaceLightWidget(*slider, attributes, placement, true) && ok;
}

bool BeginImageParamMenuButton(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* menu = new DataModel::GUIWidgets::CGUIImageParamDropDownList();
    ok = ReadParamControlAttributes(state, menu->GetControl(), attributes, "") && ok;
    ConnectParamControl(state, "param_id", menu->GetControl(), attributes, "");
    // The wheel setting belongs to the drop-down control. A menu button has no drag, so
    // ReadKnobMouseAttributes with its orientation and pixel range is not used.
    menu->GetDropDownControl().SetReverseMouseWheel(
        Containers::IsAttributeEqual(attributes, "reverse_mouse_wheel", "true"));
    DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics = menu->GetImageGraphics();
    LoadPushableImages(graphics, attributes, state);
    return state.PlaceLightWidget(*menu, attributes, DrawnPlacement(graphics.GetSize(), state, true), true) && ok;
}

bool BeginInvisibleParamMenuButton(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* menu = new DataModel::GUIWidgets::CGUIInvisibleParamDropDownList();
    ok = ReadParamControlAttributes(state, menu->GetControl(), attributes, "") && ok;
    ConnectParamControl(state, "param_id", menu->GetControl(), attributes, "");
    menu->GetDropDownControl().SetReverseMouseWheel(
        Containers::IsAttributeEqual(attributes, "reverse_mouse_wheel", "true"));
    // The area comes from "width" and "height" alone, as there is no picture to measure.
    return state.PlaceLightWidget(*menu, attributes, InvisiblePlacement(attributes, state), true) && ok;
}

bool BeginImageParamLinearMeter(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* meter = new DataModel::GUIWidgets::CGUIImageParamLinearMeter();
    ConnectParamViewer(state, "param_id", meter->GetViewer(), attributes, "");
    ok = ReadParamViewerAttributes(state, meter->GetViewer(), attributes) && ok;
    DataModel::GUIWidgets::CGUIImageParamLinearMeterGraphics& graphics = meter->GetMeterGraphics();
    // "orientation" is the direction of the track itself; there is no film strip here, so no
    // "image_orientation" is read.
    graphics.SetHorizontal(Containers::IsAttributeEqual(attributes, "orientation", "horizontal"));
    ReadLinearMargins(graphics, attributes, state);
    // Normal and disabled pictures only.
    LoadLinearTrack(graphics, attributes, state, {{nullptr, 1}, {"_disabled", 0}});
    // Has to follow LoadLinearTrack, since it starts from the natural size that the loaded
    // pictures give.
    ApplyLinearSize(graphics, attributes, state);
    return state.PlaceLightWidget(*meter, attributes, DrawnPlacement(graphics.GetSize(), state, false), true) && ok;
}

bool BeginImageParamSlider(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* slider = new DataModel::GUIWidgets::CSkinLinearParamSlider();
    ConnectParamControl(state, "param_id", slider->GetControl(), attributes, "");
    // -1, continuous, is set as read too.
    slider->GetControl().SetPositionsCount(Containers::GetIntAttribute(attributes, "positions_count", -1));
    const bool horizontal = Containers::IsAttributeEqual(attributes, "orientation", "horizontal");
    DataModel::GUIWidgets::CSkinParamLinearSliderGraphics& graphics = slider->GetSliderGraphics();
    // The direction is set on the widget and not on its graphics as in the linear meter, because a
    // slider's mouse handling needs it as well as its drawing.
    slider->SetHorizontal(horizontal);
    slider->GetMouseControl().SetResetModifierKey(
        Containers::IsAttributeEqual(attributes, "reset_modifier_key", "ctrl") ? 3 : 0);
    slider->GetMouseControl().SetReverseMouseWheel(
        Containers::IsAttributeEqual(attributes, "reverse_mouse_wheel", "true"));
    ok = ReadParamControlAttributes(state, slider->GetControl(), attributes, "") && ok;
    ReadLinearMargins(graphics, attributes, state);
    // Centre points in pixels; -1 keeps the middle of the picture.
    auto centre = [&](const char* name) {
        // A centre of 20 at a pixel scale of 1.5 becomes 30. Other negative values are allowed,
        // down to -kMaxSkinSide, and put the centre outside the picture; exactly -1 is reserved
        // for not given.
        const int value = Containers::GetIntAttribute(attributes, name, -1);
        return value == -1 ? -1
                           : state.ClampLength(RoundControlLength(value * PixelScale(state)), -kMaxSkinSide, name);
    };
    graphics.SetTrackCenter(Core::C2DPoint(centre("h_center"), centre("v_center")));
    graphics.SetThumbCenter(Core::C2DPoint(centre("thumb_h_center"), centre("thumb_v_center")));
    // Four states for each of the track, the selected track and the thumb; a slider reads no
    // "_pushed" picture.
    LoadLinearTrack(graphics, attributes, state, {{nullptr, 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}});
    ApplyLinearSize(graphics, attributes, state);
    // Read here rather than through ReadKnobMouseAttributes, but by the same rule: -1 keeps the
    // slider's own range, and anything else is scaled to pixels.
    const int pixelRange = Containers::GetIntAttribute(attributes, "pixel_range", -1);
    if (pixelRange != -1)
        slider->SetPixelRange(
            state.ClampLength(RoundControlLength(PixelScale(state) * pixelRange), 0, "pixel_range"));
    return state.PlaceLightWidget(*slider, attributes, DrawnPlacement(graphics.GetSize(), state, true), true) && ok;
}

bool BeginInvisibleParamButton(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUIInvisibleParamButton();
    ConnectParamControl(state, "param_id", button->GetControl(), attributes, "");
    // Looping is on unless the skin says "false" or "0".
    button->SetLoop(!Containers::IsAttributeEqual(attributes, "loop", "false") &&
                    !Containers::IsAttributeEqual(attributes, "loop", "0"));
    ok = ReadParamControlAttributes(state, button->GetControl(), attributes, "") && ok;
    // The placement call stands before && so that the button is placed even when an earlier step
    // failed.
    return state.PlaceLightWidget(*button, attributes, InvisiblePlacement(attributes, state), true) && ok;
}

bool BeginParamTextControl(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = state.BeginElementStyle(attributes, false);
    auto* control = new DataModel::GUIWidgets::CGUIParamTextControl();
    ConnectParamControl(state, "param_id", control->GetControl(), attributes, "");
    // The same parameter is connected twice: the control changes it with the mouse, and the viewer
    // supplies the text that is drawn.
    ConnectParamTextViewer(state, "param_id", control->GetViewer(), attributes, "");
    SPlacement placement = PlaceParamTextDrawer(control->GetTextGraphics().GetTextDrawer(), attributes, state);
    // PlaceParamTextDrawer fills the placement for the text; the flag is then set here because
    // this text also takes the mouse.
    placement.mouseSensitiveByDefault = true;
    // One colour per state, each missing one falling back along disabled to normal, hover to
    // normal, focus to hover and pushed to focus.
    const std::uint32_t current = !state.mTextColors.empty() ? state.mTextColors.back() : state.mRoot.textColor;
    // The colour is packed as 0xRRGGBB and each cast keeps the low eight bits: 0x336699 splits
    // into 0x33, 0x66 and 0x99.
    const Containers::CAttributeColor normal{static_cast<std::uint8_t>(current >> 16),
                                             static_cast<std::uint8_t>(current >> 8),
                                             static_cast<std::uint8_t>(current)};
    auto stateColor = [&](const char* name) -> std::optional<Graphics::SRGBColor> {
        // A colour without "#" keeps the default: the one it falls back to.
        const char* text = attributes.GetValue(name);
        if (text == nullptr || std::strchr(text, '#') == nullptr)
            return std::nullopt;
        // The normal colour is handed over as the default for the read. Absent text and text
        // without "#" have already left as an empty optional, which is what lets the fallback
        // between states work.
        const Containers::CAttributeColor read = Containers::GetColorAttribute(attributes, name, normal);
        return Graphics::SRGBColor{read.red, read.green, read.blue};
    };
    DataModel::GUIWidgets::STextControlColors colors;
    colors.normal = {normal.red, normal.green, normal.blue};
    // With only "text_color_hover" given, focus and pushed take the hover colour and disabled
    // takes the normal one. An empty optional must therefore stay empty here and not be filled
    // with normal, or that chain would break.
    colors.disabled = stateColor("text_color_disabled");
    colors.hover = stateColor("text_color_hover");
    colors.focus = stateColor("text_color_focus");
    colors.pushed = stateColor("text_color_pushed");
    DataModel::GUIWidgets::ApplyTextControlColors(*control, colors);
    // The text control offers the same mouse interface as a knob, so dragging, reset key, wheel
    // and pixel range follow the knob's rules.
    ReadKnobMouseAttributes(*control, attributes, state);
    ok = ReadParamControlAttributes(state, control->GetControl(), attributes, "") && ok;
    return state.PlaceLightWidget(*control, attributes, placement, true) && ok;
}

} // namespace Velmor::AppEngine::Detail
