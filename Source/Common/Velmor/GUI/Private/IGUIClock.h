#pragma once

#include <cstdint>

namespace Velmor::GUI::Private
{

/** The monotonic clock of a GUI run loop, in milliseconds. The headless backend answers a clock
    that only moves when a test moves it. */
class IGUIClock
{
public:
    virtual std::int64_t GetNowMs() = 0;
    virtual ~IGUIClock() = default;
};

} // namespace Velmor::GUI::Private
