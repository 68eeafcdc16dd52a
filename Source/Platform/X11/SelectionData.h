#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Platform::X11
{

/** Bounds on what other applications hand us through selections and drops. */
constexpr std::size_t kMaxSelectionBytes = 64u << 20; // one transfer, INCR chunks summed
constexpr std::size_t kMaxSelectionTargets = 256;
constexpr std::size_t kMaxDroppedFiles = 4096;
constexpr int kSelectionTimeoutMs = 2000;        // without progress, a transfer is given up

/** The atoms of a format-32 property (a TARGETS answer, an XdndTypeList); nothing when the size
    is no multiple of 4. At most kMaxSelectionTargets, zeros skipped. */
std::vector<std::uint32_t> ReadAtomList(const void* data, std::size_t size);

/** The local paths of the file URIs of a "text/uri-list" (lines ended by CRLF or LF, "#"
    comments); other schemes, other hosts and bad escapes are skipped; at most kMaxDroppedFiles. */
std::vector<std::string> ReadFilePathsFromURIList(std::string_view list);

/** Text of a selection target as UTF-8: STRING is Latin-1; UTF-8 targets keep their valid
    sequences and get U+FFFD for each invalid byte. Ends at the first zero byte. */
std::string ReadSelectionText(std::string_view bytes, bool latin1);

/** Collects the chunks of an incremental (INCR) transfer: an empty chunk ends it; more than
    the bound, or chunks after the end, fail it. */
class CIncrementalReceiver
{
public:
    /** The size the owner announced (a lower bound it may exceed; ours, maxBytes, is the hard one). */
    explicit CIncrementalReceiver(std::size_t announced = 0, std::size_t maxBytes = kMaxSelectionBytes);
    /** False once the transfer failed. */
    bool Append(const void* data, std::size_t size);
    bool IsDone() const { return mDone; }
    bool HasFailed() const { return mFailed; }
    std::string Take() { return std::move(mBytes); }

private:
    std::string mBytes;
    std::size_t mMaxBytes;
    bool mDone = false;
    bool mFailed = false;
};

/** The chunks an incremental transfer of ours sends: each at most chunkSize, then an empty one. */
class CIncrementalSender
{
public:
    CIncrementalSender(std::string bytes, std::size_t chunkSize);
    /** The next chunk; after the empty last chunk, IsDone. */
    std::string_view Next();
    bool IsDone() const { return mDone; }

private:
    std::string mBytes;
    std::size_t mChunkSize;
    std::size_t mOffset = 0;
    bool mDone = false;
};

/** The parts of the XDND client messages a drop target reads (data32 of the message). */
struct SXdndEnter
{
    std::uint32_t source = 0;
    int version = 0;
    bool moreThanThreeTypes = false;
    std::vector<std::uint32_t> types; // the up to three in the message
};
struct SXdndPosition
{
    std::uint32_t source = 0;
    std::int32_t rootX = 0;
    std::int32_t rootY = 0;
    std::uint32_t time = 0;
    std::uint32_t action = 0;
};
/** False for versions we do not speak (below 3 or above 5). */
bool ReadXdndEnter(const std::uint32_t data[5], SXdndEnter& enter);
void ReadXdndPosition(const std::uint32_t data[5], SXdndPosition& position);

} // namespace Velmor::Platform::X11
