#pragma once

#include "Velmor/Audio/DSP/IFilter.h"

#include <chrono>
#include <functional>
#include <thread>

namespace Velmor::Audio::DSP::Testing
{

/** Polls condition until it holds or a generous time has passed; answers the last result. */
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Velmor::Audio::DSP::Testing
