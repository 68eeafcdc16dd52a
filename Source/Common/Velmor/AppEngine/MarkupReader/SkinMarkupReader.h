#pragma once

#include "Velmor/AppEngine/Parsing/IMarkupReaderTarget.h"

namespace Velmor::AppEngine
{
/** The XML reader of skins and models over Xerces-C: reads a file (path) or a text (xml) piece by
    piece into the target, within its limits, fetching no DTD and resolving no external entity;
    false when the reader itself failed. The skin parser's reader (installed when this library
    starts). */
bool ReadSkinMarkup(IMarkupReaderTarget& target, const char* path, const char* xml);
} // namespace Velmor::AppEngine
