#pragma once

#include "Velmor/Core/Text/CCharString.h"

namespace Velmor::AppEngine
{
/** Starts the XML library once per process, whichever thread comes first; false when it cannot
    start. It is never stopped: other users in the process may rely on it, and a module that a host
    unloads first must not stop it at process exit. */
bool StartXMLLibrary();

/** The XML library's UTF-16 text as UTF-8 (null gives ""); false when it cannot be converted. */
bool TranscodeToUTF8(const char16_t* text, Core::CCharString& out);
} // namespace Velmor::AppEngine
