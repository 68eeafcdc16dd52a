#pragma once

#include "Platform/VST3/VST3Types.h"

#include <string>

namespace VelmorExt::VST3Plugin
{

/** A host's UTF-16 text, read up to its terminating zero but never past 128 units (the longest
    string the interfaces pass), as UTF-8. False, with out undefined, for a lone surrogate. */
bool VST3StringToUTF8(const Velmor::Platform::VST3::TChar* text, std::string& out);

/** An ASCII text into a 128-unit field: one unit per byte, at most 127 and a terminating zero;
    null gives an empty text. */
void CopyToVST3String(Velmor::Platform::VST3::String128 target, const char* text) noexcept;

} // namespace VelmorExt::VST3Plugin
