#pragma once

#include <cstdint>

namespace Velmor::Graphics
{

class IDrawSurface;

// The surface a script-drawn widget is painting right now, for the scripts it runs. One
// process-wide slot, not one per thread: only one draw script uses it at a time. [main thread]

/** Stores the surface (null: none) and answers the previous value. */
IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface);
/** The stored surface, null when nothing is being drawn. */
IDrawSurface* GetCurrentDrawSurface();
/** Changes with every store: what was borrowed from the slot stays usable only while this and the
    slot's surface are both the same. */
std::uint64_t GetCurrentDrawSurfaceGeneration();

} // namespace Velmor::Graphics
