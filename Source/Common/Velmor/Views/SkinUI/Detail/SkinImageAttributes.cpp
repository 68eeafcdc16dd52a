// Pictures of skin elements with their masks and mouse masks.

#include "Velmor/Views/SkinUI/Detail/SkinImageAttributes.h"

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Images/CMultiImageDrawers.h"
#include "Velmor/Graphics/Images/IGraphicResourcesManager.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

#include <cstring>

namespace Velmor::AppEngine::Detail
{

namespace
{

bool EndsWith(const char* text, const char* suffix)
{
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

struct SPathDeleter
{
    void operator()(char* path) const { delete[] path; }
};
using Path = std::unique_ptr<char, SPathDeleter>;

} // namespace

SSkinImage LoadImageAttribute(CSkinParser& parser, Graphics::IGraphicResourcesManager& resources,
                              const Containers::IConstNamedAttributes& attributes, const char* const* parts, int count,
                              double scale)
{
    SSkinImage result;
    const bool ignoreBoth = Containers::IsAttributeTrue(attributes, "ignore_mask_files");
    const bool ignoreMask = ignoreBoth || Containers::IsAttributeTrue(attributes, "ignore_mask_file");
    const bool forceMask = !ignoreBoth && Containers::IsAttributeFalse(attributes, "ignore_mask_file");
    const bool ignoreMouseMask = ignoreBoth || Containers::IsAttributeTrue(attributes, "ignore_mouse_mask_file");

    // The attribute named by every part, else a shorter one's file with the other parts inserted
    // before its extension, when that file exists; never the base picture for a missing state.
    Path path(parser.FindPathAttribute(attributes, parts, count));
    if (path == nullptr)
        path.reset(parser.DeriveExistingPathAttribute(attributes, parts, count));
    if (path == nullptr)
        return result;
    Path mask;
    if (!ignoreMask && (forceMask || !(EndsWith(path.get(), ".png") || EndsWith(path.get(), ".svg"))))
    {
        static const char* const kMask[] = {"_mask"};
        mask.reset(parser.FindSuffixedStatePathAttribute(attributes, parts, count, kMask, 1));
    }

    double imageScaling = Containers::GetDoubleAttribute(attributes, "image_scaling", 1.0);
    // The same bound as an element's scaling: a skin may not ask for pictures of any size.
    if (!(imageScaling > 0.0))
        imageScaling = 1.0;
    else if (imageScaling > kMaxSkinScaling)
        imageScaling = kMaxSkinScaling;
    const double pictureScale = scale * imageScaling;

    bool transparent = false;
    result.image.reset(mask != nullptr
                           ? resources.GetJoinedImageBitmap(path.get(), mask.get(), &transparent, pictureScale)
                           : resources.GetImageBitmap(path.get(), &transparent, pictureScale));
    result.alpha = result.image != nullptr && transparent;

    if (Containers::IsAttributeTrue(attributes, "opaque_mouse_mask"))
        return result;
    if (!ignoreMouseMask)
    {
        static const char* const kMouseMask[] = {"_mouse", "_mask"};
        const Path mouse(parser.FindSuffixedStatePathAttribute(attributes, parts, count, kMouseMask, 2));
        if (mouse != nullptr)
        {
            result.mouseMask.reset(resources.GetMaskBitmap(mouse.get(), pictureScale));
            return result;
        }
    }
    if (result.alpha)
    {
        // A picture of its own file shares the cache's mask: the knobs of a panel that show one
        // strip make it once, not once each.
        if (mask == nullptr)
            result.mouseMask.reset(resources.GetAlphaMaskBitmap(path.get(), pictureScale));
        if (result.mouseMask == nullptr)
            result.mouseMask.reset(Graphics::CreateAlphaMask(*result.image));
    }
    return result;
}

void LoadStateImages(Graphics::CMultiImageDrawer& drawer, CSkinParser& parser,
                     Graphics::IGraphicResourcesManager& resources, const Containers::IConstNamedAttributes& attributes,
                     double scale)
{
    static constexpr struct
    {
        const char* suffix;
        int slot;
    } kStates[] = {{nullptr, 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}, {"_pushed", 4}};
    Graphics::CDynamicImageCatalog& catalog = drawer.GetCatalog();
    if (catalog.GetCount() < 5)
        catalog.SetImagesCount(5);
    for (const auto& state : kStates)
    {
        const char* parts[] = {"image", state.suffix};
        const SSkinImage image = LoadImageAttribute(parser, resources, attributes, parts, state.suffix ? 2 : 1, scale);
        if (image.image == nullptr)
            continue;
        // The catalog takes its own shares.
        if (image.alpha)
            catalog.SetAlphaImage(state.slot, image.image.get(), image.mouseMask.get(), 255);
        else
            catalog.SetImage(state.slot, image.image.get(), image.mouseMask.get());
    }
    drawer.FitSizeToImages();
}

} // namespace Velmor::AppEngine::Detail
