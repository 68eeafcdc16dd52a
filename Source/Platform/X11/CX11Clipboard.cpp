/*
 * Shares clipboard data with other X applications by owning the CLIPBOARD selection. A write
 * stores its bytes in mLocal and then claims the selection; from then on Serve, on its own thread,
 * answers requests through Answer and feeds large answers piece by piece through Continue. A read
 * first asks IsOwner: if we own the selection it is served from mLocal, otherwise ReadForeign
 * fetches the data over a short-lived connection. Callers and the server thread share mConnection,
 * so a caller that waits for a reply there must finish with WakeServer.
 */
#include "Platform/X11/CX11Clipboard.h"

#include "Platform/X11/CX11Connection.h"
#include "Platform/X11/SelectionData.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/System/Clipboard/CClipboardTypesIterator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace Velmor::Platform::X11
{

namespace
{
using GUI::Private::GetFileClipboardFormat;
using GUI::Private::GetTextClipboardFormat;

// Owns the bytes it hands out, so the pointer from GetBytes is valid just as long as this object
// lives.
class CBytesData final : public System::IClipboardData
{
public:
    explicit CBytesData(std::string bytes) : mBytes(std::move(bytes)) {}
    const void* GetBytes() const override { return mBytes.data(); }
    int GetSize() const override { return static_cast<int>(mBytes.size()); }

private:
    std::string mBytes;
};

// Steady clock, so a change of the wall time can neither stretch nor cut a timeout. Only the
// difference between two results has a meaning.
std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/** Waits for an event the filter takes, up to timeoutMs; other events are dropped (this
    connection has no other use). Null on timeout or a broken connection. */
template <class Filter>
xcb_generic_event_t* WaitForEvent(xcb_connection_t* c, int timeoutMs, const Filter& filter)
{
    // The deadline is fixed once, so dropped events don't extend the wait: with 1000 ms and an
    // unrelated event after 400, the next poll gets 600.
    const std::int64_t end = NowMs() + timeoutMs;
    while (xcb_connection_has_error(c) == 0)
    {
        // Drains xcb's own queue before polling: events read along with an earlier reply sit there
        // and no longer make the descriptor readable. A taken event passes to the caller, who must
        // free it.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
        {
            if (filter(event))
                return event;
            std::free(event);
        }
        const std::int64_t left = end - NowMs();
        if (left <= 0)
            return nullptr;
        pollfd watch{xcb_get_file_descriptor(c), POLLIN, 0};
        // A poll that ends early, by a signal or by bytes that complete no event, just leads to
        // another round with the time left.
        poll(&watch, 1, static_cast<int>(left));
    }
    return nullptr;
}

/** Latin-1 of UTF-8 text for the STRING target; what Latin-1 lacks becomes "?". */
std::string ToLatin1(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto first = static_cast<unsigned char>(text[i]);
        if (first < 0x80)
        {
            out.push_back(static_cast<char>(first));
            ++i;
            continue;
        }
        // Sequence length from the lead byte. A stray continuation byte such as 0x82 counts as 1,
        // so damaged text gives "?" and the loop still moves on.
        std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (length == 2 && i + 1 < text.size())
        {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9, which fits one byte; C4 80 gives 0x100, the
            // first code that doesn't.
            const unsigned code = ((first & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            out.push_back(code < 0x100 ? static_cast<char>(code) : '?');
        }
        else
            out.push_back('?');
        // E2 82 AC is skipped whole and leaves a single "?". A sequence cut off at the end takes
        // the index past the size, which ends the loop.
        i += length;
    }
    return out;
}

// Atoms of the selection protocol we never offer as types.
bool IsProtocolTarget(const std::string& name)
{
    // Text and file targets stand here too, since callers translate the ones they support before
    // this test; the rest, such as COMPOUND_TEXT, must not slip through under their raw names.
    static const char* const kNames[] = {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INCR",
                                         "UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain",
                                         "text/plain;charset=utf-8", "text/uri-list"};
    return std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; }) !=
           std::end(kNames);
}
} // namespace

// One INCR answer under way. The sender takes over the bytes because chunks go out on later
// events, long after the request that started them has been handled.
struct CX11Clipboard::CTransfer
{
    CTransfer(std::string bytes, std::uint32_t type) : sender(std::move(bytes), kChunkBytes), type(type), started(NowMs()) {}
    CIncrementalSender sender;
    std::uint32_t type;
    std::int64_t started;
};

CX11Clipboard::CX11Clipboard() : mTimeoutMs(kSelectionTimeoutMs)
{
    // xcb_connect gives an object even when it fails, and that one must be disconnected too.
    // mConnection then stays null, which is what IsAvailable tests, and no thread is started.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0)
    {
        xcb_disconnect(c);
        return;
    }
    mConnection = c;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    mWindow = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped: it only stands as owner of the selection. An input-only window
    // must have depth 0, which is the value of XCB_COPY_FROM_PARENT.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, mWindow, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    mSelection = InternAtom(c, "CLIPBOARD");
    mTargets = InternAtom(c, "TARGETS");
    mIncr = InternAtom(c, "INCR");
    mUTF8 = InternAtom(c, "UTF8_STRING");
    mPlainUTF8 = InternAtom(c, "text/plain;charset=utf-8");
    mText = InternAtom(c, "TEXT");
    mURIList = InternAtom(c, "text/uri-list");
    xcb_flush(c);
    // Nonblocking, so the counter can't hang either thread. If eventfd fails, mStop is -1, poll
    // skips it, and the server thread sees changes at its one-second timeout.
    mStop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last: Serve reads the atoms, the window and mStop without a lock, so they must be
    // set before.
    mThread = std::thread([this] { Serve(); });
}

CX11Clipboard::~CX11Clipboard()
{
    if (mThread.joinable())
    {
        // The flag goes up before the write, so the thread finds it set when it wakes. The join
        // comes before the closing below, as the thread polls both descriptors until it returns.
        mStopping = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(mStop, &one, sizeof one);
        mThread.join();
    }
    if (mStop >= 0)
        close(mStop);
    if (mConnection != nullptr)
        xcb_disconnect(mConnection);
}

// Takes the selection for mWindow, then asks who owns it, since setting the owner has no reply of
// its own. Waiting for that answer also sends the claim, so the server has handled it when this
// returns.
bool CX11Clipboard::Claim()
{
    xcb_set_selection_owner(mConnection, mWindow, mSelection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(mConnection, xcb_get_selection_owner(mConnection, mSelection), nullptr);
    const bool owner = reply != nullptr && reply->owner == mWindow;
    std::free(reply);
    // Set before the wake, because Answer refuses requests while mOwner is false.
    mOwner = owner;
    WakeServer();
    return owner;
}

void CX11Clipboard::WakeServer()
{
    // Waiting for a reply on this thread may have read requests for the server thread.
    const std::uint64_t one = 1;
    // The eventfd adds up its writes, so several wakes before the thread runs cost it one pass.
    [[maybe_unused]] const ssize_t written = write(mStop, &one, sizeof one);
}

bool CX11Clipboard::IsOwner()
{
    // Saves a round trip once a clear event has been handled: after that only Claim can make us
    // the owner again.
    if (!mOwner)
        return false;
    // The clear notice may still be on its way: ask the server.
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(mConnection, xcb_get_selection_owner(mConnection, mSelection), nullptr);
    const bool owner = reply != nullptr && reply->owner == mWindow;
    std::free(reply);
    WakeServer();
    return owner;
}

bool CX11Clipboard::Clear()
{
    if (!IsAvailable())
        return false;
    // Emptied and then claimed: owning an empty list is how other applications learn that nothing
    // is left to paste.
    mLocal.Clear();
    return Claim();
}

bool CX11Clipboard::SetData(const void* data, int size, const char* typeName)
{
    if (!IsAvailable())
        return false;
    // A foreign clipboard's items are not ours to add to: a change starts our own list.
    if (!IsOwner())
        mLocal.Clear();
    // Stored before the claim, so a request that follows at once finds the data.
    if (!mLocal.SetData(data, size, typeName))
        return false;
    return Claim();
}

int CX11Clipboard::GetChangeCount()
{
    if (!IsAvailable())
        return -1;
    // A change on either side moves the sum: mLocal has its own count, and Serve counts the times
    // another client took the selection from us. With 3 and 2 the result is 5.
    return mLocal.GetChangeCount() + mForeignChanges;
}

bool CX11Clipboard::HasType(const char* typeName)
{
    if (!IsAvailable() || typeName == nullptr)
        return false;
    if (IsOwner())
        return mLocal.HasType(typeName);
    // Asks the owning application for its list, so this can wait on it. An owner that doesn't
    // answer gives an empty list and thus false.
    const std::vector<std::string> types = ReadForeignTypes();
    return std::find(types.begin(), types.end(), typeName) != types.end();
}

std::unique_ptr<Containers::IConstValueIterator<const char*>> CX11Clipboard::CreateTypesIterator()
{
    if (!IsAvailable())
        return nullptr;
    if (IsOwner())
        return mLocal.CreateTypesIterator();
    return std::make_unique<System::CClipboardTypesIterator>(ReadForeignTypes());
}

// A foreign value is fetched anew at each call and returned as a copy, so it outlives a change of
// owner. Null stands for a missing type, a refusal or a failed transfer.
std::unique_ptr<System::IClipboardData> CX11Clipboard::GetData(const char* typeName)
{
    if (!IsAvailable() || typeName == nullptr)
        return nullptr;
    if (IsOwner())
        return mLocal.GetData(typeName);
    std::string bytes;
    if (std::strcmp(typeName, GetTextClipboardFormat()) == 0)
    {
        // UTF-8 comes first because STRING can't hold every character. A refusal leads to the next
        // target at once, while a silent owner can cost a full timeout for each.
        for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT"})
        {
            std::uint32_t type = 0;
            // The type the owner wrote picks the decoding, not the target asked for: TEXT may come
            // back as UTF8_STRING, and then the flag is false.
            if (ReadForeign(target, bytes, &type))
                return std::make_unique<CBytesData>(ReadSelectionText(bytes, type != mUTF8 && type != mPlainUTF8));
        }
        return nullptr;
    }
    if (std::strcmp(typeName, GetFileClipboardFormat()) == 0)
    {
        if (!ReadForeign("text/uri-list", bytes))
            return nullptr;
        const std::vector<std::string> paths = ReadFilePathsFromURIList(bytes);
        if (paths.empty())
            return nullptr;
        // The list may name several files; the result carries the first one, as a URL.
        return std::make_unique<CBytesData>(GUI::Private::PathToFileURL(paths.front()));
    }
    if (!ReadForeign(typeName, bytes))
        return nullptr;
    return std::make_unique<CBytesData>(std::move(bytes));
}

std::vector<std::string> CX11Clipboard::ReadForeignTypes()
{
    std::vector<std::string> types;
    std::string bytes;
    if (!ReadForeign("TARGETS", bytes))
        return types;
    const std::vector<std::uint32_t> atoms = ReadAtomList(bytes.data(), bytes.size());
    // Several targets map to one format, so duplicates are dropped and the owner's order is kept:
    // TARGETS, UTF8_STRING, STRING, image/png becomes our text format and image/png.
    const auto add = [&](const std::string& type) {
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    };
    for (std::uint32_t atom : atoms)
    {
        const std::string name = GetAtomName(mConnection, atom);
        if (name == "UTF8_STRING" || name == "STRING" || name == "TEXT" || name == "text/plain;charset=utf-8")
            add(GetTextClipboardFormat());
        else if (name == "text/uri-list")
            add(GetFileClipboardFormat());
        else if (!name.empty() && !IsProtocolTarget(name))
            add(name);
    }
    // One wake covers all the name lookups above, which waited for replies on mConnection.
    WakeServer();
    return types;
}

// Runs one transfer from request to finished bytes. On failure bytes is empty and typeOut
// untouched; an empty value can also be a success, so test the result. The timeout applies to each
// wait, so a large transfer may take longer while chunks keep coming.
bool CX11Clipboard::ReadForeign(const char* targetName, std::string& bytes, std::uint32_t* typeOut)
{
    bytes.clear();
    // A connection of this call's own: the reply events are this read's alone.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0)
    {
        xcb_disconnect(c);
        return false;
    }
    const int timeout = mTimeoutMs;
    bool ok = false;
    // Looked up without creating it: a name that no client has interned can't be on offer, so atom
    // 0 ends the read without a request.
    const std::uint32_t target = InternAtom(c, targetName, true);
    const std::uint32_t property = InternAtom(c, "VELMOR_SELECTION");
    const std::uint32_t incr = InternAtom(c, "INCR");
    xcb_window_t window = 0;
    if (target != 0 && property != 0)
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        // mSelection was interned on the other connection, but atoms belong to the server and hold
        // for both.
        xcb_convert_selection(c, window, mSelection, target, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        xcb_generic_event_t* notify = WaitForEvent(c, timeout, [&](xcb_generic_event_t* event) {
            // The mask strips the bit that marks events sent by clients, as this one is: 159 &
            // 0x7F = 31, which is XCB_SELECTION_NOTIFY.
            return (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window;
        });
        // Property NONE is the owner's refusal; a null event means that no answer came in time or
        // the connection broke.
        const bool answered =
            notify != nullptr && reinterpret_cast<xcb_selection_notify_event_t*>(notify)->property != XCB_NONE;
        std::free(notify);
        // Reads the property and deletes it, which asks an incremental owner for the next chunk.
        const auto take = [&](std::string& chunk, std::uint32_t& type) {
            // The length counts 4-byte units, hence the division. The server deletes the property
            // only when the read reaches its end, so a value above the limit stays in place and
            // take reports failure.
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxSelectionBytes / 4), nullptr);
            if (reply == nullptr)
                return false;
            const bool whole = reply->bytes_after == 0;
            type = reply->type;
            const int length = xcb_get_property_value_length(reply);
            chunk.assign(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(length));
            std::free(reply);
            return whole;
        };
        std::uint32_t type = 0;
        // An incremental owner writes the INCR property before it sends the notice, so the wait
        // above has already dropped that property event. Taking the property here is what starts
        // the first chunk.
        if (answered && take(bytes, type))
        {
            if (type != incr)
                ok = true;
            else
            {
                // INCR carries a 32-bit lower bound of the size; a value shorter than 4 bytes
                // leaves it at 0.
                std::size_t announced = 0;
                if (bytes.size() >= 4)
                {
                    std::uint32_t size = 0;
                    std::memcpy(&size, bytes.data(), 4);
                    announced = size;
                }
                CIncrementalReceiver receiver(announced);
                std::uint32_t chunkType = 0;
                while (!receiver.IsDone() && !receiver.HasFailed())
                {
                    xcb_generic_event_t* next = WaitForEvent(c, timeout, [&](xcb_generic_event_t* event) {
                        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                            return false;
                        const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
                        // The deletion in take raises a property event of its own; only the
                        // new-value state means that a chunk has arrived.
                        return e->window == window && e->atom == property && e->state == XCB_PROPERTY_NEW_VALUE;
                    });
                    if (next == nullptr)
                        break;
                    std::free(next);
                    std::string chunk;
                    // Empty chunks are passed on as well, since a zero-length property is how INCR
                    // marks the end.
                    if (!take(chunk, chunkType) || !receiver.Append(chunk.data(), chunk.size()))
                        break;
                }
                if (receiver.IsDone() && !receiver.HasFailed())
                {
                    bytes = receiver.Take();
                    // INCR was just the announcement: the chunks carry the real type, which
                    // GetData needs to pick the decoding.
                    type = chunkType;
                    ok = true;
                }
            }
        }
        if (ok && typeOut != nullptr)
            *typeOut = type;
    }
    if (!ok)
        bytes.clear();
    // Closing the connection also destroys the window and its property on the server.
    xcb_disconnect(c);
    return ok;
}

// Finds the bytes in mLocal for a requested target and the type to label them with; false makes
// Answer refuse.
bool CX11Clipboard::LocalBytesForTarget(std::uint32_t target, std::string& bytes, std::uint32_t& type)
{
    const auto read = [&](const char* typeName) {
        std::unique_ptr<System::IClipboardData> data = mLocal.GetData(typeName);
        if (!data)
            return false;
        bytes.assign(static_cast<const char*>(data->GetBytes()), static_cast<std::size_t>(data->GetSize()));
        return true;
    };
    type = target;
    if (target == mUTF8 || target == mPlainUTF8 || target == mText)
    {
        // TEXT leaves the encoding to the owner, so the answer must name a real one: it is
        // labelled UTF8_STRING.
        type = target == mText ? mUTF8 : target;
        return read(GetTextClipboardFormat());
    }
    if (target == XCB_ATOM_STRING)
    {
        if (!read(GetTextClipboardFormat()))
            return false;
        bytes = ToLatin1(bytes);
        return true;
    }
    if (target == mURIList)
    {
        if (!read(GetFileClipboardFormat()))
            return false;
        // Lines of a URI list end with CR LF, even when there is just one.
        bytes += "\r\n";
        return true;
    }
    // This lookup may queue further events while it waits; Serve's inner loop picks them up, so no
    // wake is needed.
    const std::string name = GetAtomName(mConnection, target);
    return !name.empty() && !IsProtocolTarget(name) && read(name.c_str());
}

// Writes the property first and sends the notice last, because the notice tells the requestor that
// it may read. A refusal is sent too, or the requestor would be left waiting.
void CX11Clipboard::Answer(const void* requestEvent)
{
    const auto* request = static_cast<const xcb_selection_request_event_t*>(requestEvent);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    // Clients older than the current protocol give no property: the target is the property.
    const std::uint32_t property = request->property != XCB_NONE ? request->property : request->target;
    // Refusal is the default; a branch that has written the property puts its atom here.
    notify.property = XCB_NONE;
    if (request->selection == mSelection && request->owner == mWindow && mOwner)
    {
        if (request->target == mTargets)
        {
            // A text entry yields four targets, so a clipboard with text alone lists 5 atoms. With
            // format 32 the count passed below is in atoms, not bytes.
            std::vector<std::uint32_t> targets{mTargets};
            if (auto types = mLocal.CreateTypesIterator())
                for (types->First(); !types->IsDone(); types->Next())
                {
                    const std::string type = types->GetValue();
                    if (type == GetTextClipboardFormat())
                        targets.insert(targets.end(), {mUTF8, mPlainUTF8, XCB_ATOM_STRING, mText});
                    else if (type == GetFileClipboardFormat())
                        targets.push_back(mURIList);
                    else if (std::uint32_t atom = InternAtom(mConnection, type.c_str()))
                        targets.push_back(atom);
                }
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(targets.size()), targets.data());
            notify.property = property;
        }
        else
        {
            std::string bytes;
            std::uint32_t type = 0;
            if (LocalBytesForTarget(request->target, bytes, type))
            {
                // 262144 bytes still go out in one piece; 262145 start an incremental answer.
                if (bytes.size() <= kChunkBytes)
                    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request->requestor, property, type, 8,
                                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
                else
                {
                    // Too large for one request: the INCR type with the size, then a chunk each time
                    // the requestor deletes the property.
                    const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 0xFFFFFFFFu));
                    // Selected before the INCR property is written, or the deletion that asks for
                    // the first chunk could go unnoticed.
                    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(mConnection, request->requestor, XCB_CW_EVENT_MASK, &mask);
                    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request->requestor, property, mIncr, 32, 1, &size);
                    // The bytes move away here, so size had to be taken before. A new request for
                    // the same window and property replaces the older transfer.
                    mTransfers[{request->requestor, property}] = std::make_unique<CTransfer>(std::move(bytes), type);
                }
                notify.property = property;
            }
        }
    }
    xcb_send_event(mConnection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(mConnection);
}

// One deletion, one chunk. Deletions that belong to no transfer are ignored.
void CX11Clipboard::Continue(std::uint32_t window, std::uint32_t property)
{
    auto found = mTransfers.find({window, property});
    if (found == mTransfers.end())
        return;
    CTransfer& transfer = *found->second;
    const std::string_view chunk = transfer.sender.Next();
    // The chunk is only a view, so it goes to xcb before the erase below can destroy the sender.
    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, property, transfer.type, 8,
                        static_cast<std::uint32_t>(chunk.size()), chunk.data());
    if (transfer.sender.IsDone())
    {
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(mConnection, window, XCB_CW_EVENT_MASK, &none);
        mTransfers.erase(found);
    }
    xcb_flush(mConnection);
}

// Each pass waits, handles the queued events and drops old transfers. Since mTransfers is used on
// this thread alone, it needs no lock.
void CX11Clipboard::Serve()
{
    while (true)
    {
        pollfd watch[2] = {{xcb_get_file_descriptor(mConnection), POLLIN, 0}, {mStop, POLLIN, 0}};
        // The timeout brings the loop round about once a second without traffic, so the age check
        // at the end still runs.
        poll(watch, 2, 1000);
        if (watch[1].revents != 0)
        {
            std::uint64_t count = 0;
            // Resets the counter to 0; otherwise the descriptor would stay readable and the loop
            // would spin.
            [[maybe_unused]] const ssize_t got = read(mStop, &count, sizeof count);
        }
        if (mStopping || xcb_connection_has_error(mConnection) != 0)
            return;
        // Runs after a mere wake too, as events may already be in xcb's queue with nothing left on
        // the socket.
        while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
        {
            switch (event->response_type & 0x7F)
            {
                case XCB_SELECTION_REQUEST: Answer(event); break;
                case XCB_SELECTION_CLEAR:
                    if (reinterpret_cast<xcb_selection_clear_event_t*>(event)->owner == mWindow)
                    {
                        // mLocal keeps its content, but reads stop using it while this is false,
                        // and the next SetData empties it first.
                        mOwner = false;
                        ++mForeignChanges;
                    }
                    break;
                case XCB_PROPERTY_NOTIFY:
                {
                    const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (e->state == XCB_PROPERTY_DELETE)
                        Continue(e->window, e->atom);
                    break;
                }
                default: break;
            }
            std::free(event);
        }
        // A requestor that stopped reading is given up.
        const std::int64_t now = NowMs();
        // erase returns the next entry, so the walk goes on while entries are removed.
        for (auto transfer = mTransfers.begin(); transfer != mTransfers.end();)
            if (now - transfer->second->started > 10 * kSelectionTimeoutMs)
                transfer = mTransfers.erase(transfer);
            else
                ++transfer;
    }
}

} // namespace Velmor::Platform::X11
