#pragma once

#include <string>

namespace Velmor::Platform::VST3
{
class IEditController;
}

/** Opens the controller's editor in a top-level X window of its own, offering the view a frame
    with a run loop, runs that loop until the editor has painted, and writes the window's pixels
    to a PNG file. Says the editor's size on stdout; false with a message on failure. */
bool CaptureEditor(Velmor::Platform::VST3::IEditController& controller, const std::string& pngPath);
