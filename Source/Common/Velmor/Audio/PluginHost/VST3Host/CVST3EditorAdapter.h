#pragma once

#include "Velmor/Audio/PluginHost/CHostedEditorBase.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3ComponentHandler.h"
#include "Velmor/Audio/PluginHost/VST3Host/IHostedViewRunLoop.h"

#include "Platform/VST3/IPlugFrame.h"
#include "Platform/VST3/IPlugView.h"

namespace Velmor::Audio::VST3Host
{

/** A hosted VST3 plug-in's editor: its view embedded in an X11 window of ours
    ("X11EmbedWindowID", the parent being the window's id), and the view's frame, through which
    the plug-in asks for a new size and finds our run loop (MakeHostedViewRunLoop). A size answered by the view is clamped
    (ClampEditorSize). Made with one reference; holds one of the view until Detach. [main thread] */
class CVST3EditorAdapter final : public VST3::IPlugFrame, public VST3FUnknown, public PluginHost::CHostedEditorBase
{
public:
    /** Adds a reference to the view and becomes its frame. */
    explicit CVST3EditorAdapter(VST3::IPlugView* view);

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return VST3FUnknown::addRef(); }
    VST3::uint32 release() override { return VST3FUnknown::release(); }
    /** kInvalidArgument for a null rectangle or another view; else the size follows it and, when
        it changed, the view hears onSize with the rectangle once whoever follows the size event
        has resized. */
    VST3::tresult resizeView(VST3::IPlugView* view, VST3::ViewRect* newSize) override;

    /** The parent is an X11 window id. False without a view, when the view refuses X11 windows or
        when attached fails; the view is kept as attached only after it succeeded. */
    [[nodiscard]] bool Open(void* parent) override;
    /** removed when attached; the size becomes 0 by 0. */
    void Close() override;
    /** Size changes come through resizeView. */
    void Idle() override {}

    /** The view loses its frame, is removed when attached, then released and forgotten with
        everything it left on our loop; Open answers false from then on. Before the plug-in goes. */
    void Detach();
    bool IsAttached() const { return mParent != nullptr; }

private:
    ~CVST3EditorAdapter() override;
    void ReadSize();

    VST3::IPlugView* mView;
    void* mParent = nullptr;
    IHostedViewRunLoop* mRunLoop = nullptr; // one reference, made when the view first asks
    bool mResizing = false;
};

} // namespace Velmor::Audio::VST3Host
