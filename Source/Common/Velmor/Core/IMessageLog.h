#pragma once

namespace Velmor::Core
{
/** Where loaders report what went wrong. A loader is handed a log (or null, then nothing is
    reported) and writes to it; its caller decides what the entries mean afterwards. */
class IMessageLog
{
public:
    virtual ~IMessageLog() = default;

    /** type: 0 error, 1 warning, 2 information. level: the verbosity of the message, 0 for the
        messages every reader must see. The text is copied. */
    virtual void Log(int type, const char* text, unsigned level) = 0;
};
} // namespace Velmor::Core
