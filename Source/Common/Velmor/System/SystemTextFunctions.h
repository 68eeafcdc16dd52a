#pragma once

namespace Velmor::System
{

/** Replaces the buffer held in *buffer (new[]-allocated or null) by a new one holding utf8 in
    precomposed form (Unicode canonical composition), and returns it. A null text leaves no
    buffer; text that is not valid UTF-8 leaves an empty one. utf8 may be the held buffer itself.
    The caller releases the buffer with Velmor::Core::FreeCharBuffer. */
char* AssignPrecomposedString(char** buffer, const char* utf8);

} // namespace Velmor::System
