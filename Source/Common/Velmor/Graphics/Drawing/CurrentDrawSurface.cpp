/*
 * Holds one borrowed surface pointer and a counter of the stores made to it.
 */
#include "Velmor/Graphics/Drawing/CurrentDrawSurface.h"

namespace Velmor::Graphics
{

namespace
{
IDrawSurface* gCurrentSurface = nullptr;
std::uint64_t gGeneration = 0;
} // namespace

IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface)
{
    IDrawSurface* previous = gCurrentSurface;
    gCurrentSurface = surface;
    // Counts even a store of the same pointer, so a nested draw that puts the old surface back
    // still ends earlier borrowings.
    ++gGeneration;
    return previous;
}

IDrawSurface* GetCurrentDrawSurface()
{
    return gCurrentSurface;
}

std::uint64_t GetCurrentDrawSurfaceGeneration()
{
    return gGeneration;
}

} // namespace Velmor::Graphics
