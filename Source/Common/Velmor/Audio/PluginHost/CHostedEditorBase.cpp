/*
 * Turns a plug-in's edge coordinates into a bounded window size and keeps that size, telling
 * listeners only of real changes.
 */
#include "Velmor/Audio/PluginHost/CHostedEditorBase.h"

#include <algorithm>

namespace Velmor::Audio::PluginHost
{

Core::C2DSize ClampEditorSize(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) noexcept
{
    auto side = [](std::int64_t from, std::int64_t to) {
        // Edges 100 and 40 give -60, which becomes 1.
        return static_cast<int>(std::clamp<std::int64_t>(to - from, 1, kMaxEditorSide));
    };
    return Core::C2DSize(side(left, right), side(top, bottom));
}

void CHostedEditorBase::SetEditorSize(Core::C2DSize size)
{
    if (size == mSize)
        return;
    mSize = size;
    mSizeChangedEvent.Notify();
}

} // namespace Velmor::Audio::PluginHost
