#pragma once

#include "Velmor/Containers/CNamedAttributes.h"

#include <memory>

namespace Velmor::Graphics
{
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

} // namespace Velmor::AppEngine::Detail
