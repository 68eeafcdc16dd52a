#pragma once

#include "Velmor/Graphics/BitmapContexts.h"

namespace Velmor::Graphics
{

/** Renders an SVG file at a scale into a new native 32-bit context (always transparent), or null. */
BitmapContextRef RenderSVGFileToBitmap(const char* path, bool* transparent, double scale);

} // namespace Velmor::Graphics
