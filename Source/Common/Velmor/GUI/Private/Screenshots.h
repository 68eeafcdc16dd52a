#pragma once

#include "Velmor/GUI/Private/IGUIBackend.h"

namespace Velmor::GUI::Private
{

/** Writes the window's back buffer as it stands to a PNG file; false without a back buffer or
    when the file cannot be written. */
bool WriteBackBufferToPNGFile(IGUIBackend& backend, BackendWindow window, const char* path);

} // namespace Velmor::GUI::Private
