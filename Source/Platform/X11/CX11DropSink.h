#pragma once

#include "Platform/X11/CX11Backend.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

namespace Velmor::Platform::X11
{

/** Hands drops from other applications to the toolkit's windows of one backend, through its
    window router: the files as the toolkit's file-URL type (a URL list, one "file://" URL a line,
    at most kMaxDroppedFiles), the text as its text type (at most kMaxSelectionBytes), copied. Other
    applications name what they offer before the drop but hand the bytes only with it: while
    moving, the window's drop targets see the kinds offered with no bytes. [main thread] */
class CX11DropSink final : public IX11DropSink
{
public:
    explicit CX11DropSink(GUI::CWindowRouter& router) : mRouter(router) {}

    bool OnDragOver(BackendWindow window, std::int32_t x, std::int32_t y, bool files, bool text) override;
    void OnDragLeave(BackendWindow window) override;
    bool OnDrop(BackendWindow window, std::int32_t x, std::int32_t y, const std::vector<std::string>& files,
                const std::string& text) override;

    /** The drag's data as the toolkit gets it. */
    static void WriteOffer(System::IClipboard& data, bool files, bool text);
    static void WriteDrop(System::IClipboard& data, const std::vector<std::string>& files, const std::string& text);

private:
    /** The window the drag is over changes: the previous one is left. */
    void MoveTo(BackendWindow window);

    GUI::CWindowRouter& mRouter;
    System::CMemoryClipboard mData;
    BackendWindow mWindow = 0;
};

} // namespace Velmor::Platform::X11
