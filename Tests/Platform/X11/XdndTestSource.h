/*
 * Plays the source side of an XDND drag over a connection of its own, so that the backend under
 * test deals with a foreign client as it would on a desktop. The test sends the protocol messages
 * itself through Send, while Serve answers the backend's selection requests and notes its replies
 * in received. Nothing runs in the background: Serve has to be called again and again while the
 * backend is pumped, which PumpBoth does. The transfer state covers one incremental answer at a
 * time.
 */
#pragma once

#include "X11TestDisplay.h"

#include "Platform/X11/CX11Connection.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Velmor::Platform::X11::Testing
{

/** Another application dragging: its own connection and window, the XDND messages by hand, and
    the selection answered with the data it offers. */
class CDragSource
{
public:
    /** A chunk size above 0 answers incrementally (INCR) in chunks of that size; stalling sends
        none after the announcement. */
    explicit CDragSource(std::string offered, std::size_t chunk = 0, bool stall = false)
        : mOffered(std::move(offered)), mChunk(chunk), mStall(stall)
    {
        // A null name connects to the server in DISPLAY, so UseTestDisplay has to have run before.
        c = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        window = xcb_generate_id(c);
        // The window is never mapped; it only gives the source an identity for its messages and
        // the selection.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // The backend fetches the data from the owner of this selection, so ownership is settled,
        // with the Sync below, before any message goes out.
        xcb_set_selection_owner(c, window, InternAtom(c, "XdndSelection"), XCB_CURRENT_TIME);
        Sync(c);
    }
    // Closing the connection also destroys the window and gives up the selection, so the next case
    // starts afresh.
    ~CDragSource() { xcb_disconnect(c); }

    void Send(xcb_window_t target, const char* type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
              std::uint32_t d4)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = InternAtom(c, type);
        // The first item names the source window, so that the target knows where to send its
        // replies; the caller's four values fill items 1 to 4.
        message.data.data32[0] = window;
        message.data.data32[1] = d1;
        message.data.data32[2] = d2;
        message.data.data32[3] = d3;
        message.data.data32[4] = d4;
        // With an empty event mask the server delivers the event to the client that created the
        // target window, here the backend.
        xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        Sync(c);
    }

    /** Answers selection requests; records the XDND messages it receives by name. */
    void Serve()
    {
        // Takes what has arrived and returns at once when there is nothing more.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        {
            // The top bit marks events sent by another client, as the backend's replies are;
            // without the mask they would match no branch.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_SELECTION_REQUEST)
            {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.time = request->time;
                notify.property = request->property;
                if (mChunk > 0)
                {
                    // The requestor's deletions ask for the chunks.
                    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    // Event masks are kept per client, so this leaves the backend's own selection
                    // on its window alone. It comes before the notify, so that the first deletion
                    // cannot be missed.
                    xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &mask);
                    const auto size = static_cast<std::uint32_t>(mOffered.size());
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                        InternAtom(c, "INCR"), 32, 1, &size);
                    // Remembers where the chunks go; a new request replaces these and starts again
                    // from the beginning.
                    mRequestor = request->requestor;
                    mProperty = request->property;
                    mTarget = request->target;
                    mOffset = 0;
                }
                else
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                        request->target, 8, static_cast<std::uint32_t>(mOffered.size()),
                                        mOffered.data());
                // Sent after the property is written, because the requestor reads the property as
                // soon as it hears this.
                xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                Sync(c);
            }
            else if (type == XCB_PROPERTY_NOTIFY)
            {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // Equality is let through so that the closing empty chunk is still sent once all
                // data is out.
                if (change->window == mRequestor && change->atom == mProperty && change->state == XCB_PROPERTY_DELETE &&
                    !mStall && mOffset <= mOffered.size())
                {
                    // The last chunk is empty.
                    const std::size_t length = std::min(mChunk, mOffered.size() - mOffset);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, mRequestor, mProperty, mTarget, 8,
                                        static_cast<std::uint32_t>(length), mOffered.data() + mOffset);
                    // The empty chunk moves the offset one past the end, so that later deletions
                    // are ignored. With 250 bytes in chunks of 100 the lengths are 100, 100, 50
                    // and 0, and the offset ends at 251.
                    mOffset += length > 0 ? length : 1;
                    ++chunks;
                    Sync(c);
                }
            }
            else if (type == XCB_CLIENT_MESSAGE)
            {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // The lowest bit of item 1 says yes or no in both replies: accepted in XdndStatus,
                // carried out in XdndFinished. An accepted drag is recorded as "XdndStatus 1".
                received.push_back(GetAtomName(c, message->type) + " " + std::to_string(message->data.data32[1] & 1));
            }
            std::free(event);
        }
    }

    xcb_connection_t* c;
    xcb_window_t root;
    xcb_window_t window;
    std::vector<std::string> received;
    // Counts the closing empty chunk too, but not the INCR announcement.
    int chunks = 0;

private:
    std::string mOffered;
    std::size_t mChunk;
    bool mStall;
    xcb_window_t mRequestor = 0;
    xcb_atom_t mProperty = 0;
    xcb_atom_t mTarget = 0;
    std::size_t mOffset = 0;
};

// The source is served after each dispatch and before done is tested, so done sees the replies the
// backend has just sent. The wait is PumpUntil's default.
inline bool PumpBoth(CX11Backend& backend, CDragSource& source, const std::function<bool()>& done)
{
    return PumpUntil(backend, [&] {
        source.Serve();
        return done();
    });
}

} // namespace Velmor::Platform::X11::Testing
