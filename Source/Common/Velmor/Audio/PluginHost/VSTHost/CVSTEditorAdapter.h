#pragma once

#include "Velmor/Audio/PluginHost/CHostedEditorBase.h"
#include "Velmor/Core/Commands/TCommand.h"

#include "Platform/VST2/AEffect.h"

namespace Velmor::Audio::VSTHost
{

namespace VST2 = Platform::VST2;

/** A hosted VST 2 plug-in's editor (effEditOpen and its kin): opened with an X11 window id of
    ours as its parent, idled from that window's timer, its rectangle polled there until the plug-in
    shows that it reports its own resizes (audioMasterSizeWindow, or asking whether the host can
    "sizeWindow"). Sizes are clamped (ClampEditorSize). The AEffect is borrowed. [main thread] */
class CVSTEditorAdapter final : public PluginHost::CHostedEditorBase
{
public:
    explicit CVSTEditorAdapter(VST2::AEffect* effect) : mEffect(effect) {}
    ~CVSTEditorAdapter() override;
    CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
    CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;

    /** Closes an open editor first; true once the plug-in was asked to open, whatever it
        answered; false only for a null parent, which is never handed on. */
    [[nodiscard]] bool Open(void* parent) override;
    void Close() override;
    /** effIdle and effEditIdle, then the rectangle while it is polled; nothing while closed. */
    void Idle() override;

    /** Another instance of the same plug-in in place of the old one: an open editor closes on the
        old and opens on the new in the same parent. */
    void ReplaceEffect(VST2::AEffect* effect);
    /** The plug-in's own report of its size (audioMasterSizeWindow). */
    void SetSize(int width, int height) { SetEditorRect(0, 0, width, height); }
    /** True stops the polling for good. */
    void SetPluginResizes(bool resizes)
    {
        if (resizes)
            mPollSize = false;
    }
    bool IsPollingSize() const { return mPollSize; }
    bool IsOpen() const { return mParent != nullptr; }
    /** A command whose run does nothing, for whoever needs a target that never acts. */
    Core::ICommand& GetEmptyCommand() { return mEmptyCommand; }

private:
    void ReadRect();
    void DoNothing() {}
    VST2::VstIntPtr Dispatch(VST2::VstInt32 opcode, void* ptr = nullptr) const
    {
        return mEffect->dispatcher(mEffect, opcode, 0, 0, ptr, 0.0f);
    }

    bool mPollSize = true;
    VST2::AEffect* mEffect;
    void* mParent = nullptr;
    Core::TCommand<CVSTEditorAdapter> mEmptyCommand{this, &CVSTEditorAdapter::DoNothing};
};

} // namespace Velmor::Audio::VSTHost
