/*
 * Turns drags from other applications into calls on the toolkit's window router. OnDragOver and
 * OnDrop refill the one shared clipboard object, and leaves and drops clear it afterwards. Each
 * event first passes through MoveTo, which sends any previously hovered window its leave. The
 * router's answer, an operation or zero, becomes the accept or refuse result.
 */
#include "Platform/X11/CX11DropSink.h"

#include "Velmor/GUI/DragDrop.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"

#include <algorithm>

namespace Velmor::Platform::X11
{

using GUI::Private::EBackendDrag;

void CX11DropSink::WriteOffer(System::IClipboard& data, bool files, bool text)
{
    data.Clear();
    if (files)
        data.SetData("", 0, GUI::Private::GetFileClipboardFormat());
    if (text)
        data.SetData("", 0, GUI::Private::GetTextClipboardFormat());
}

void CX11DropSink::WriteDrop(System::IClipboard& data, const std::vector<std::string>& files, const std::string& text)
{
    data.Clear();
    // Files win over text: once any file is listed the text is ignored, even if no path passes the
    // filter below.
    if (!files.empty())
    {
        std::string list;
        const std::size_t count = std::min(files.size(), kMaxDroppedFiles);
        // The limit counts entries looked at, so skipped relative or empty paths use it up too.
        for (std::size_t i = 0; i < count; ++i)
            if (!files[i].empty() && files[i].front() == '/')
                list += GUI::Private::PathToFileURL(files[i]) + "\r\n";
        if (!list.empty())
            data.SetData(list.data(), static_cast<int>(list.size()), GUI::Private::GetFileClipboardFormat());
        return;
    }
    // Text over the limit is dropped whole, not cut, and the clipboard stays empty.
    if (!text.empty() && text.size() <= kMaxSelectionBytes)
        GUI::Private::SetClipboardText(data, text.c_str());
}

void CX11DropSink::MoveTo(BackendWindow window)
{
    if (mWindow != 0 && mWindow != window)
        mRouter.RouteDrag(mWindow, EBackendDrag::kLeave, 0, 0, mData, 0);
    mWindow = window;
}

bool CX11DropSink::OnDragOver(BackendWindow window, std::int32_t x, std::int32_t y, bool files, bool text)
{
    MoveTo(window);
    WriteOffer(mData, files, text);
    return mRouter.RouteDrag(window, EBackendDrag::kOver, x, y, mData, GUI::DragDropOperation::kCopy) != 0;
}

void CX11DropSink::OnDragLeave(BackendWindow window)
{
    MoveTo(window);
    mRouter.RouteDrag(window, EBackendDrag::kLeave, 0, 0, mData, 0);
    mWindow = 0;
    mData.Clear();
}

bool CX11DropSink::OnDrop(BackendWindow window, std::int32_t x, std::int32_t y, const std::vector<std::string>& files,
                          const std::string& text)
{
    MoveTo(window);
    WriteDrop(mData, files, text);
    const std::int32_t operation =
        mRouter.RouteDrag(window, EBackendDrag::kDrop, x, y, mData, GUI::DragDropOperation::kCopy);
    // Reset without a leave, since the drop itself ends the drag for this window.
    mWindow = 0;
    mData.Clear();
    return operation != 0;
}

} // namespace Velmor::Platform::X11
