/*
 * Answers with a null context and, where asked, reports no transparency.
 */
#include "Velmor/Graphics/SVGRendering.h"

namespace Velmor::Graphics
{

BitmapContextRef RenderSVGFileToBitmap(const char*, bool* transparent, double)
{
    if (transparent != nullptr)
        *transparent = false;
    return nullptr;
}

} // namespace Velmor::Graphics
