#pragma once

#include "Platform/VST3/VST3Types.h"

#include <new>

namespace VelmorExt::VST3Plugin
{

/** A host's call into the plug-in: whatever the call throws (no memory for a state, a preset or
    a view included) stops here and is answered as a failure; the host keeps running. */
template <typename TCall>
Velmor::Platform::VST3::tresult AtHostBoundary(TCall&& call) noexcept
{
    try
    {
        return call();
    }
    catch (const std::bad_alloc&)
    {
        return Velmor::Platform::VST3::kOutOfMemory;
    }
    catch (...)
    {
        return Velmor::Platform::VST3::kInternalError;
    }
}

} // namespace VelmorExt::VST3Plugin
