#pragma once

namespace Velmor::Platform::Text
{

/** Converts UTF-8 text to its canonical composition (precomposed form, NFC). Sets *out to null
    first; a null text then succeeds with no buffer. Otherwise *out receives a new[]-allocated
    UTF-8 text that the caller releases with delete[]: the converted text, or an empty text when
    the input is not valid UTF-8 (the result is then false). A null out fails. */
[[nodiscard]] bool ConvertToPrecomposedUTF8(const char* utf8, char** out);

} // namespace Velmor::Platform::Text
