// LOAD_FONT makes a font file available while the skin is loaded; IMAGE_GROUP_BOX draws a frame of
// nine pictures around its content.

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinImageAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageGroupBox.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Graphics/Fonts/FontHelpers.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

#include <string>

namespace Velmor::AppEngine::Detail
{

// Handles two skin elements, both reading the element's attributes and reporting problems through
// the build state. Font loading resolves the path against the root skin file, registers the font,
// and records it with the skin only when registration worked. The frame loads up to nine pictures
// into one drawer, then places the box in the layout. Both answer false on failure, but the frame
// is still built and placed when its style could not be read.
bool LoadFont(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const Core::CCharString path(Containers::GetPathAttribute(attributes, "file", state.mParser.GetRootFilePath()),
                                 true);
    if (path.IsEmpty())
    {
        state.Log(0, "Cannot load font. \"file\" attribute missing.");
        return false;
    }
    // Registrations are counted per file: each skin holds one of its own, so a file that two
    // skins load stays registered until the last of them unloads.
    const bool registered = Graphics::RegisterFontFile(path.GetString());
    if (registered)
        state.mSkinUI.AddFontFile(path.GetString());
    // With ignore_missing="true" a failed registration counts as success, though the file is still
    // not recorded. A missing "file" attribute fails regardless, because it was checked earlier.
    if (!registered && !Containers::IsAttributeEqual(attributes, "ignore_missing", "true"))
    {
        state.Log(0, std::string("Could not load font ") + path.GetString());
        return false;
    }
    return true;
}

bool BeginImageGroupBox(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool ok = state.BeginElementStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUIImageGroupBox();
    DataModel::GUIWidgets::CImageGroupBoxGraphics& graphics = box->GetBoxGraphics();
    const double scale = state.mElementScale * state.GetEnclosingScale();
    static const char* const kSuffixes[DataModel::GUIWidgets::CImageGroupBoxGraphics::kParts] = {
        "_top_left", "_top", "_top_right", "_left", "_center", "_right", "_bottom_left", "_bottom", "_bottom_right"};
    Graphics::IGraphicResourcesManager& resources = GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager();
    // The loop index is also the drawer's part number, so the suffix order must match it. Part 4
    // looks for "image_center", or for image="frame.png" the existing file "frame_center.png".
    for (int part = 0; part < DataModel::GUIWidgets::CImageGroupBoxGraphics::kParts; ++part)
    {
        const char* parts[] = {"image", kSuffixes[part]};
        const SSkinImage image = LoadImageAttribute(state.mParser, resources, attributes, parts, 2, scale);
        // A part without a picture is skipped and does not fail the element, so a frame may have
        // only some of its nine pictures.
        if (image.image == nullptr)
            continue;
        // The drawer takes its own shares.
        if (image.alpha)
            graphics.SetPartImage(part, image.image.get(), image.mouseMask.get(), 255);
        else
            graphics.SetPartImage(part, image.image.get(), image.mouseMask.get());
    }
    // The sides and the centre stretch instead of repeating.
    if (Containers::IsAttributeTrue(attributes, "stretch"))
        graphics.SetFillMode(2);

    // -1 stands for a side that was not given: the placement gets 0 for it and a flag to fit the
    // content.
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    SPlacement placement;
    placement.size = Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height);
    placement.fitWidth = width == -1;
    placement.fitHeight = height == -1;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = false;
    const bool placed = state.PlaceLightWidget(*box, attributes, placement, true);
    // The placement is in skin units, the drawer in pixels: width 100 at scale 1.5 gives 150. With
    // a fitted side the final size is not known here, so the drawer is left alone.
    if (width != -1 && height != -1)
        graphics.SetSize(Core::C2DSize(RoundSkinPixels(width * scale), RoundSkinPixels(height * scale)));
    return placed && ok;
}

} // namespace Velmor::AppEngine::Detail
