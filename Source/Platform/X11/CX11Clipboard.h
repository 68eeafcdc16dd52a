#pragma once

#include "Velmor/System/Clipboard/CMemoryClipboard.h"
#include "Velmor/System/Clipboard/IClipboard.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

typedef struct xcb_connection_t xcb_connection_t;

namespace Velmor::Platform::X11
{

class CIncrementalSender;

/** The system clipboard over the X selection "CLIPBOARD". What we copy is kept here and served
    to other applications by a small thread on a private connection, so requests are answered
    while the main thread is busy; large answers go out incrementally (INCR). What others copied
    is read on a connection of the reading call, bounded in size (kMaxSelectionBytes) and in
    time without progress. Text travels as UTF8_STRING, "text/plain;charset=utf-8", STRING and
    TEXT, files as "text/uri-list", other types under their own names. Any thread may call it. */
class CX11Clipboard final : public System::IClipboard
{
public:
    CX11Clipboard();
    ~CX11Clipboard() override;
    CX11Clipboard(const CX11Clipboard&) = delete;
    CX11Clipboard& operator=(const CX11Clipboard&) = delete;

    /** False without a display: then every call answers as an unavailable clipboard. */
    bool IsAvailable() const { return mConnection != nullptr; }
    /** How long a read waits without progress (kSelectionTimeoutMs by default). */
    void SetReadTimeout(int milliseconds) { mTimeoutMs = milliseconds > 0 ? milliseconds : 1; }
    /** The largest property we write at once; larger answers go out incrementally. */
    static constexpr std::size_t kChunkBytes = 256u << 10;

    bool Clear() override;
    bool SetData(const void* data, int size, const char* typeName) override;
    bool HasType(const char* typeName) override;
    int GetChangeCount() override;
    std::unique_ptr<System::IClipboardData> GetData(const char* typeName) override;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> CreateTypesIterator() override;

private:
    struct CTransfer;
    bool Claim();
    bool IsOwner();
    void WakeServer();
    void Serve();
    void Answer(const void* request);
    void Continue(std::uint32_t window, std::uint32_t property);
    bool LocalBytesForTarget(std::uint32_t target, std::string& bytes, std::uint32_t& type);
    std::vector<std::string> ReadForeignTypes();
    bool ReadForeign(const char* target, std::string& bytes, std::uint32_t* type = nullptr);

    xcb_connection_t* mConnection = nullptr;
    std::uint32_t mWindow = 0;
    std::uint32_t mSelection = 0;
    std::uint32_t mTargets = 0;
    std::uint32_t mIncr = 0;
    std::uint32_t mUTF8 = 0;
    std::uint32_t mPlainUTF8 = 0;
    std::uint32_t mText = 0;
    std::uint32_t mURIList = 0;
    System::CMemoryClipboard mLocal;
    std::atomic<bool> mOwner{false};
    std::atomic<int> mForeignChanges{0};
    std::atomic<int> mTimeoutMs;
    int mStop = -1; // wakes the server thread
    std::atomic<bool> mStopping{false};
    std::thread mThread;
    // The thread's own: incremental answers under way, by requestor window and property.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::unique_ptr<CTransfer>> mTransfers;
};

} // namespace Velmor::Platform::X11
