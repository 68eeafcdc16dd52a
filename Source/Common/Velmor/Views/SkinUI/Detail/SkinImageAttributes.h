#pragma once

#include "Velmor/Containers/CNamedAttributes.h"

#include <memory>

namespace Velmor::Graphics
{
class CMultiImageDrawer;
class IGraphicResourcesManager;
class ISharedBitmap;
} // namespace Velmor::Graphics

namespace Velmor::AppEngine
{
class CSkinParser;
}

namespace Velmor::AppEngine::Detail
{

/** One loaded picture of an element and the bitmap that decides its mouse hits (none: the whole
    rectangle). */
struct SSkinImage
{
    std::unique_ptr<Graphics::ISharedBitmap> image;
    std::unique_ptr<Graphics::ISharedBitmap> mouseMask;
    bool alpha = false;
};

/** Loads the picture named by the attribute whose name is parts joined (or derived from a shorter
    one), with its mask file unless ignored or a PNG/SVG, at scale × "image_scaling"; and its mouse
    mask ("_mouse" "_mask" file, else the picture's alpha, none with "opaque_mouse_mask"). A picture
    that is not found leaves the image null; nothing is logged. */
SSkinImage LoadImageAttribute(CSkinParser& parser, Graphics::IGraphicResourcesManager& resources,
                              const Containers::IConstNamedAttributes& attributes, const char* const* parts, int count,
                              double scale);

/** The state slots of a pushable picture: 0 disabled, 1 normal, 2 focus, 3 hover, 4 pushed, from
    "image" and its "_disabled", "_hover", "_focus" and "_pushed" forms. A state whose picture is
    not found keeps its slot; the drawer then fits the largest width and height it holds. */
void LoadStateImages(Graphics::CMultiImageDrawer& drawer, CSkinParser& parser,
                     Graphics::IGraphicResourcesManager& resources, const Containers::IConstNamedAttributes& attributes,
                     double scale);

} // namespace Velmor::AppEngine::Detail
