#pragma once

#include <mutex>

namespace Velmor::Audio::Plugin
{
class IAudioProcessor;
}
namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::Audio::PluginHost::Detail
{

/** What a slot runs for a hosted plug-in's notifications: a parameter's gesture beginning, its
    value changing, its gesture ending, and the plug-in's bypass changing. */
struct SHostedEditCommands
{
    Core::ICommand& beginEdit;
    Core::ICommand& valueChanged;
    Core::ICommand& endEdit;
    Core::ICommand& bypassChanged;
};

/** Starts or stops listening to every parameter of the hosted processor and to its bypass.
    [main thread]; the commands are then called on whatever thread the plug-in reports on. */
void ListenToHostedEdits(Plugin::IAudioProcessor& processor, const SHostedEditCommands& commands, bool listen);

/** Follows the hosted plug-in's edits, which it reports on any thread: how many gestures are
    open, whether a value changed since the model heard of it, and whether a finished gesture
    makes an undo step. Each call answers whether the model's thread has work to do; that work
    then asks again, since more may have come meanwhile. [any thread] */
class CSlotEditTracker
{
public:
    void BeginEdit();
    /** True for the first change since the model last heard of one: signal it. */
    bool ValueChanged();
    /** True when the last open gesture ended and undo is tracked: record the gesture. */
    bool EndEdit();
    /** After signalling a change: without undo tracking the next change signals again. */
    void ChangeSignalled();
    /** True when a change waits and no gesture is open: record it now (the flag is taken). A
        gesture open again drops the flag, for its own end will record. */
    bool TakeGesture();
    void SetTrackUndo(bool track);
    /** Flips undo tracking; answers the new setting. */
    bool ToggleTrackUndo();
    bool IsTrackingUndo() const;
    /** A plug-in went: no gesture is open and nothing changed. */
    void Reset();

private:
    mutable std::mutex mLock;
    int mEditCount = 0;
    bool mChanged = false;
    bool mTrackUndo = true;
};

} // namespace Velmor::Audio::PluginHost::Detail
