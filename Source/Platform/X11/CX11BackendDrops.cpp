// The X11 backend as a drop target of other applications (XDND).
#include "Platform/X11/CX11Backend.h"
#include "Platform/X11/CX11Connection.h"
#include "Platform/X11/SelectionData.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace Velmor::Platform::X11
{

using namespace GUI::Private;

// Handles the receiving side of an XDND drag, with all progress kept in mDrag. HandleDragMessage
// records the source and its offered types on enter, asks the drop sink on each position, and on
// drop requests the data as a selection. The answer reaches HandleDropData, which reads it whole
// or starts an incremental transfer that HandleDropChunk continues and CheckDropTimeout bounds.
// These end in FinishDrop, which decodes the bytes, tells the sink, reports to the source and
// clears mDrag.
void CX11Backend::SendToDragSource(std::uint32_t type, std::uint32_t flags, std::uint32_t action)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = mDrag.source;
    message.type = type;
    message.data.data32[0] = static_cast<std::uint32_t>(mDrag.window);
    message.data.data32[1] = flags;
    // The two answers put the action in different slots: the finished message in slot 2, the
    // status message in slot 4. Slots 2 and 3 of a status stay zero, an empty rectangle.
    if (type == mConnection->GetAtoms().xdndFinished)
        message.data.data32[2] = action;
    else
        message.data.data32[4] = action;
    xcb_send_event(mConnection->Get(), 0, mDrag.source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(mConnection->Get());
}

// Replaces the whole record, so the flags, the source and the hold on an incremental receiver go
// together. Anything that still needs the source window, such as the finished message, has to be
// sent first.
void CX11Backend::EndDrag()
{
    mDrag = CDrag{};
}

void CX11Backend::HandleDragMessage(const void* event)
{
    const auto* message = static_cast<const xcb_client_message_event_t*>(event);
    const SAtoms& atoms = mConnection->GetAtoms();
    const std::uint32_t* data = message->data.data32;
    xcb_connection_t* c = mConnection->Get();
    if (message->type == atoms.xdndEnter)
    {
        // Starting from an empty record keeps flags of an earlier drag, such as files or dropping,
        // from leaking into this one. An enter that is rejected below leaves the record empty.
        EndDrag();
        SXdndEnter enter;
        if (!ReadXdndEnter(data, enter) || Find(message->window) == nullptr)
            return;
        // The types carried in the message itself stay in use if the longer list can't be read or
        // isn't in 32-bit format.
        std::vector<std::uint32_t> types = enter.types;
        if (enter.moreThanThreeTypes)
        {
            // The full list is a property of the source window, bounded like any target list.
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, enter.source, atoms.xdndTypeList, XCB_ATOM_ATOM, 0, kMaxSelectionTargets), nullptr);
            if (reply != nullptr)
            {
                if (reply->format == 32)
                    types = ReadAtomList(xcb_get_property_value(reply), static_cast<std::size_t>(xcb_get_property_value_length(reply)));
                std::free(reply);
            }
            // Waiting for a reply can pull events off the socket into xcb's queue, where the
            // socket no longer announces them. This moves them to mQueued and signals the loop to
            // come back for them.
            KeepQueuedEvents();
        }
        mDrag.window = message->window;
        mDrag.source = enter.source;
        mDrag.version = enter.version;
        // The flags add up over the offered types. A source with only plain text sets text but not
        // textIsUTF8, so the drop will ask for STRING.
        for (std::uint32_t type : types)
        {
            if (type == atoms.uriList)
                mDrag.files = true;
            else if (type == atoms.utf8String || type == atoms.plainUTF8)
                mDrag.text = mDrag.textIsUTF8 = true;
            else if (type == XCB_ATOM_STRING || type == atoms.plain)
                mDrag.text = true;
        }
        return;
    }
    // The rest belongs to the drag that entered this window, from its source.
    if (mDrag.window != message->window || mDrag.source != data[0])
        return;
    if (message->type == atoms.xdndPosition)
    {
        SXdndPosition position;
        ReadXdndPosition(data, position);
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            c,
            xcb_translate_coordinates(c, mConnection->GetScreen()->root, message->window,
                                      static_cast<std::int16_t>(position.rootX), static_cast<std::int16_t>(position.rootY)),
            nullptr);
        // Without a reply the coordinates of the previous position stay in place.
        if (reply != nullptr)
        {
            mDrag.x = FromDevice(reply->dst_x);
            mDrag.y = FromDevice(reply->dst_y);
            std::free(reply);
        }
        KeepQueuedEvents();
        // The sink is asked only if something usable is offered and no drop is pending. The result
        // is kept because the drop message carries no verdict of its own and relies on the last
        // position's.
        mDrag.accepted = mDropSink != nullptr && (mDrag.files || mDrag.text) && !mDrag.dropping &&
                         mDropSink->OnDragOver(mDrag.window, mDrag.x, mDrag.y, mDrag.files, mDrag.text);
        // Bit 1 asks for a position message with every move.
        SendToDragSource(atoms.xdndStatus, (mDrag.accepted ? 1u : 0u) | 2u, mDrag.accepted ? atoms.xdndActionCopy : 0u);
        return;
    }
    if (message->type == atoms.xdndLeave)
    {
        if (mDropSink != nullptr)
            mDropSink->OnDragLeave(mDrag.window);
        EndDrag();
        return;
    }
    if (message->type == atoms.xdndDrop)
    {
        // A drop after a refused position, or a second one while data is pending, is answered with
        // a failed finish so that the source need not wait.
        if (!mDrag.accepted || mDrag.dropping)
        {
            if (mDropSink != nullptr)
                mDropSink->OnDragLeave(mDrag.window);
            SendToDragSource(atoms.xdndFinished, 0, 0);
            EndDrag();
            return;
        }
        // Files first; text only when nothing else is offered. The answer comes as a selection notice.
        const std::uint32_t target = mDrag.files ? atoms.uriList : mDrag.textIsUTF8 ? atoms.utf8String : std::uint32_t{XCB_ATOM_STRING};
        mDrag.dropping = true;
        // Sources from version 1 on send the drop's timestamp in data[2]; version 0 has none, so
        // the current time stands in.
        xcb_convert_selection(c, static_cast<xcb_window_t>(mDrag.window), atoms.xdndSelection, target, atoms.dropProperty,
                              mDrag.version >= 1 ? data[2] : XCB_CURRENT_TIME);
        // No reply is awaited here, so without the flush the request could sit in xcb's output
        // buffer.
        xcb_flush(c);
    }
}

void CX11Backend::HandleDropData(const void* event)
{
    const auto* notify = static_cast<const xcb_selection_notify_event_t*>(event);
    const SAtoms& atoms = mConnection->GetAtoms();
    // Once a receiver exists, data arrives through property changes, and further selection notices
    // are ignored.
    if (!mDrag.dropping || mDrag.incremental || notify->requestor != mDrag.window ||
        notify->selection != atoms.xdndSelection)
        return;
    xcb_connection_t* c = mConnection->Get();
    std::string bytes;
    bool read = false;
    std::uint32_t type = 0;
    // A notice without a property means the source could not convert the data; read stays false
    // and the drop finishes as failed.
    if (notify->property != XCB_NONE)
    {
        // Reading deletes the property, which asks an incremental source for its first chunk.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c,
            xcb_get_property(c, 1, static_cast<xcb_window_t>(mDrag.window), atoms.dropProperty, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             kMaxSelectionBytes / 4),
            nullptr);
        if (reply != nullptr && reply->bytes_after == 0 && reply->type == atoms.incr)
        {
            std::size_t announced = 0;
            // The property of an incremental transfer holds a size estimate; a shorter value
            // leaves it at 0.
            if (xcb_get_property_value_length(reply) >= 4)
            {
                std::uint32_t size = 0;
                std::memcpy(&size, xcb_get_property_value(reply), 4);
                announced = size;
            }
            mDrag.incremental = std::make_shared<CIncrementalReceiver>(announced);
            mDrag.target = notify->target;
            mDrag.lastChunkMs = mClock.GetNowMs();
            std::free(reply);
            KeepQueuedEvents();
            return;
        }
        // Anything beyond the bound is not taken.
        if (reply != nullptr && reply->bytes_after == 0 && reply->format == 8)
        {
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            type = reply->type;
            read = true;
        }
        std::free(reply);
        KeepQueuedEvents();
    }
    FinishDrop(read, bytes, type, notify->target);
}

void CX11Backend::HandleDropChunk(const void* event)
{
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(event);
    const SAtoms& atoms = mConnection->GetAtoms();
    // Our own deleting reads also raise property notices, with the deleted state; only new values
    // carry a chunk.
    if (!mDrag.incremental || notify->window != mDrag.window || notify->atom != atoms.dropProperty ||
        notify->state != XCB_PROPERTY_NEW_VALUE)
        return;
    xcb_connection_t* c = mConnection->Get();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 1, static_cast<xcb_window_t>(mDrag.window), atoms.dropProperty, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         kMaxSelectionBytes / 4),
        nullptr);
    KeepQueuedEvents();
    // This copy keeps the receiver alive through FinishDrop, which clears the one in mDrag.
    const std::shared_ptr<CIncrementalReceiver> receiver = mDrag.incremental;
    const bool appended = reply != nullptr && reply->bytes_after == 0 && reply->format == 8 &&
                          receiver->Append(xcb_get_property_value(reply),
                                           static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    const std::uint32_t type = reply != nullptr ? reply->type : 0;
    std::free(reply);
    // Each chunk restarts the timeout, so it limits the pause between chunks, not the whole
    // transfer.
    mDrag.lastChunkMs = mClock.GetNowMs();
    if (!appended)
        FinishDrop(false, std::string(), 0, mDrag.target);
    else if (receiver->IsDone())
        FinishDrop(true, receiver->Take(), type, mDrag.target);
}

// Runs at the end of DispatchEvents, so a stalled transfer is noticed only when that is called.
void CX11Backend::CheckDropTimeout()
{
    if (mDrag.incremental && mClock.GetNowMs() - mDrag.lastChunkMs > kSelectionTimeoutMs)
        FinishDrop(false, std::string(), 0, mDrag.target);
}

void CX11Backend::FinishDrop(bool read, const std::string& bytes, std::uint32_t type, std::uint32_t target)
{
    const SAtoms& atoms = mConnection->GetAtoms();
    std::vector<std::string> files;
    std::string text;
    // The requested target selects the decoder, but for text the type actually delivered tells
    // whether the bytes are UTF-8.
    if (read && target == atoms.uriList)
        files = ReadFilePathsFromURIList(bytes);
    else if (read)
        text = ReadSelectionText(bytes, type != atoms.utf8String && type != atoms.plainUTF8);
    // Data that was read but yields no path and no text counts as no drop: the sink gets a leave
    // instead. Otherwise the sink's own answer decides what the source is told.
    bool taken = !files.empty() || !text.empty();
    if (mDropSink != nullptr)
    {
        if (taken)
            taken = mDropSink->OnDrop(mDrag.window, mDrag.x, mDrag.y, files, text);
        else
            mDropSink->OnDragLeave(mDrag.window);
    }
    // Has to come before EndDrag, since the message is addressed from mDrag.
    SendToDragSource(atoms.xdndFinished, taken ? 1u : 0u, taken ? atoms.xdndActionCopy : 0u);
    EndDrag();
}

} // namespace Velmor::Platform::X11
