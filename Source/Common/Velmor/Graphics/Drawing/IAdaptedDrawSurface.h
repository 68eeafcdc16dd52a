#pragma once

#include "Velmor/Graphics/Drawing/IDrawSurface.h"

namespace Velmor::Platform::Bitmap
{
class CBitmapContext;
}

namespace Velmor::Graphics
{

/** A surface over a native context handed in by the caller. */
class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
    /** Flushes and hands the native context back; afterwards the surface may only be released. */
    virtual Platform::Bitmap::CBitmapContext* Detach() = 0;
    ~IAdaptedDrawSurface() override = default;
};

} // namespace Velmor::Graphics
