// Text and pictures: TEXT shows a fixed text or a string's, TEXT_FIELD edits a string in place,
// IMAGE shows a picture file.

#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinImageAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinTextAttributes.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/Views/GUIWidgets/CGUIStringWidgets.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Views/LightWidgets/CBitmapLightWidget.h"
#include "Velmor/Views/LightWidgets/CTextLightWidget.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"
#include "Velmor/Graphics/Fonts/IFont.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

namespace Velmor::AppEngine::Detail
{

namespace
{

// Pixels per skin unit for the current element: its own scale times the enclosing one, so 2 inside
// 1.5 gives 3. BeginImage uses this one value both to load the picture and to turn its size back.
double ElementPixelScale(const CSkinBuildState& state)
{
    return state.mElementScale * state.GetEnclosingScale();
}

// Reverses the pixel scale for a measured size, so that it can stand beside a width or height
// given in skin units: 90 pixels at scale 1.5 become 60.
int TextToSkinUnits(int pixels, double scale)
{
    // A scale of zero would divide by zero and a negative one would flip the sign, so the pixel
    // count is then passed on unscaled.
    return scale > 0.0 ? RoundSkinPixels(pixels / scale) : pixels;
}

/** The common part of the text elements once their widget exists: format, colour, sizing and
    placement. A field always applies its size and takes the mouse by default. */
bool PlaceTextWidget(GUI::CLightWidget& widget, Graphics::CTextDrawer& drawer, const SkinAttributes& attributes,
                     CSkinBuildState& state, bool field)
{
    // -1 marks an axis the skin does not give. It has to survive the clamping, because
    // SetUpTextDrawer and the tests below compare against it.
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    // The drawer must already have its text here, because the measured size fills each missing
    // axis: width 120 with no height and a text measured at 80 by 14 gives 120 by 14.
    const Core::C2DSize measured = SetUpTextDrawer(drawer, attributes, state, width, height);
    SPlacement placement;
    placement.size = Core::C2DSize(width != -1 ? width : measured.width, height != -1 ? height : measured.height);
    placement.fitWidth = false;
    placement.fitHeight = false;
    // With neither side given, a plain text leaves its size unapplied and relies on the drawer's
    // automatic sizing. One given side is enough to apply both.
    placement.applySize = field || width != -1 || height != -1;
    placement.mouseSensitiveByDefault = field;
    return state.PlaceLightWidget(widget, attributes, placement, true);
}

} // namespace

bool CollectStringId(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Model objects are built only when something requires them.
    state.mModelFactory.AddObjectIdList(attributes.GetValue("string_id"), nullptr);
    return true;
}

bool BeginText(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    const char* stringId = attributes.GetValue("string_id");
    // An empty "string_id" counts as none, so the element falls back to its fixed "value" text.
    if (stringId == nullptr || *stringId == '\0')
    {
        auto* widget = new GUI::LightWidgets::CTextLightWidget(true);
        const char* value = attributes.GetValue("value");
        widget->GetText().SetValue(value != nullptr ? value : "");
        // Placement stands left of the && so that the new widget is placed even when the style
        // failed; the failure still reaches the caller.
        return PlaceTextWidget(*widget, widget->GetDrawer(), attributes, state, false) && ok;
    }
    // A bound text shows the string's text; "value" is not used.
    auto* viewer = new DataModel::GUIWidgets::CGUIStringViewer(nullptr, true);
    // Connected before placement, because placement is where the drawer's text is measured.
    ConnectStringViewer(state, "string_id", viewer->GetViewer(), attributes, "");
    return PlaceTextWidget(*viewer, viewer->GetTextDrawer(), attributes, state, false) && ok;
}

bool BeginTextField(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* field = new DataModel::GUIWidgets::CGUIStringEditableViewer(nullptr, true);
    ConnectStringControl(state, "string_id", field->GetControl(), attributes, "");
    const bool placed = PlaceTextWidget(*field, field->GetTextDrawer(), attributes, state, true) && ok;
    // The edit control, unlike the viewer of a bound TEXT, is also registered with the skin UI as
    // a capture, whatever placement answered.
    state.mSkinUI.AddCapture(&field->GetControl());
    return placed;
}

bool BeginImage(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* widget = new GUI::LightWidgets::CBitmapLightWidget();
    Graphics::CImageGraphics& drawer = widget->GetImageGraphics();
    const double scale = ElementPixelScale(state);
    static const char* const kImage[] = {"image"};
    {
        // The drawer takes its own shares of the picture and mask.
        const SSkinImage image = LoadImageAttribute(
            state.mParser, GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager(), attributes, kImage, 1,
            scale);
        // When no picture was loaded the drawer is left as it is, and the element is still sized
        // and placed.
        if (image.image != nullptr)
        {
            if (image.alpha)
                drawer.SetAlphaImage(image.image.get(), image.mouseMask.get(), 255);
            else
                drawer.SetImage(image.image.get(), image.mouseMask.get());
        }
    }
    int fillMode = 0;
    if (Containers::IsAttributeTrue(attributes, "repeat"))
        fillMode = 1;
    // Tested last, so stretching wins when both attributes are set. Mode 2 then also rules out the
    // fitting to content below, which asks for mode 1.
    if (Containers::IsAttributeTrue(attributes, "stretch"))
        fillMode = 2;
    drawer.SetFillMode(fillMode);
    drawer.FitSizeToImage();

    const Core::C2DSize imageSize = drawer.GetImageSize();
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    SPlacement placement;
    // The picture was loaded at pixel scale, so its size is divided back before it fills a missing
    // side.
    placement.size = Core::C2DSize(width != -1 ? width : TextToSkinUnits(imageSize.width, scale),
                                   height != -1 ? height : TextToSkinUnits(imageSize.height, scale));
    // A repeated picture is a background: an axis it is not given takes its size from the content.
    placement.fitWidth = fillMode == 1 && width == -1;
    placement.fitHeight = fillMode == 1 && height == -1;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = false;
    const bool placed = state.PlaceLightWidget(*widget, attributes, placement, true);
    return ok && placed;
}

} // namespace Velmor::AppEngine::Detail
