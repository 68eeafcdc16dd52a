#pragma once

#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Core/Events/CEventProvider.h"

#include <cstdint>

namespace Velmor::Audio::PluginHost
{

/** The longest side a hosted editor is given: a plug-in's view lies outside our code, and a
    window sized from an absurd answer would fail or take the screen. */
inline constexpr int kMaxEditorSide = 16384;

/** A plug-in's size answer (edges as the plug-in gave them) as the size its window takes: each
    side 1 ... kMaxEditorSide, so an empty, inverted or huge rectangle still gives a window. */
Core::C2DSize ClampEditorSize(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) noexcept;

/** What the editors of the hosted formats share: the size (0 by 0 while closed) and its event,
    and no scaling. [main thread] */
class CHostedEditorBase : public virtual Plugin::IPluginEditor
{
public:
    CHostedEditorBase(const CHostedEditorBase&) = delete;
    CHostedEditorBase& operator=(const CHostedEditorBase&) = delete;

    Core::C2DSize GetSize() const override { return mSize; }
    Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
    /** The plug-in draws at the scale it chooses itself. */
    [[nodiscard]] bool SetScaleFactor(double) override { return false; }

protected:
    CHostedEditorBase() = default;
    ~CHostedEditorBase() override = default;

    /** Stores the size and notifies when it changed. */
    void SetEditorSize(Core::C2DSize size);
    void SetEditorRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
    {
        SetEditorSize(ClampEditorSize(left, top, right, bottom));
    }

private:
    Core::C2DSize mSize;
    Core::CEventProvider mSizeChangedEvent;
};

} // namespace Velmor::Audio::PluginHost
