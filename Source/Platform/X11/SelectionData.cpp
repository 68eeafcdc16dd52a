/*
 * Decodes and splits the data that selections and drops exchange with other applications, without
 * using the connection itself. The list readers cap their results and skip unusable entries. The
 * receiver gathers the chunks of an incremental transfer until an empty one arrives, and the
 * sender hands out chunks and finishes with an empty one.
 */
#include "Platform/X11/SelectionData.h"

#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/GUI/Private/UTF8Text.h"

#include <algorithm>
#include <cstring>

namespace Velmor::Platform::X11
{

std::vector<std::uint32_t> ReadAtomList(const void* data, std::size_t size)
{
    std::vector<std::uint32_t> atoms;
    if (data == nullptr || size % 4 != 0)
        return atoms;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t offset = 0; offset < size && atoms.size() < kMaxSelectionTargets; offset += 4)
    {
        std::uint32_t atom = 0;
        // Copied with memcpy because the buffer need not be aligned for 32-bit reads.
        std::memcpy(&atom, bytes + offset, 4);
        if (atom != 0)
            atoms.push_back(atom);
    }
    return atoms;
}

std::vector<std::string> ReadFilePathsFromURIList(std::string_view list)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size() && paths.size() < kMaxDroppedFiles)
    {
        std::size_t end = list.find('\n', start);
        // A last line without a newline still counts; start then lands past the end and stops the
        // loop.
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // A URI holds no control characters or zero bytes; a line with one is malformed.
        if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            continue;
        // Only "file:" URIs name local files; the check of host and escapes is the toolkit's.
        if (line.size() < 5 || line.substr(0, 5) != "file:")
            continue;
        std::string path;
        if (GUI::Private::FileURLToPath(std::string(line), path) && !path.empty() && path.front() == '/')
            paths.push_back(std::move(path));
    }
    return paths;
}

std::string ReadSelectionText(std::string_view bytes, bool latin1)
{
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);
    if (!latin1)
        return GUI::Private::MakeValidUTF8(bytes);
    std::string text;
    text.reserve(bytes.size());
    // A Latin-1 byte is its own code point: 0xE9 becomes U+00E9. The unsigned cast keeps it from
    // turning negative.
    for (char c : bytes)
        GUI::Private::AppendUTF8(text, static_cast<unsigned char>(c));
    return text;
}

CIncrementalReceiver::CIncrementalReceiver(std::size_t announced, std::size_t maxBytes) : mMaxBytes(maxBytes)
{
    // At most 1 MiB is reserved up front, so a huge announced size costs no memory before bytes
    // arrive.
    mBytes.reserve(std::min({announced, maxBytes, std::size_t{1} << 20}));
}

bool CIncrementalReceiver::Append(const void* data, std::size_t size)
{
    if (mFailed)
        return false;
    // Subtracting cannot wrap, as mBytes never exceeds mMaxBytes, while adding the sizes could.
    // With a bound of 10 and 8 bytes held, a chunk of 3 fails. Failure is final and discards what
    // was gathered.
    if (mDone || (size > 0 && data == nullptr) || size > mMaxBytes - mBytes.size())
    {
        mFailed = true;
        mBytes.clear();
        return false;
    }
    if (size == 0)
    {
        mDone = true;
        return true;
    }
    mBytes.append(static_cast<const char*>(data), size);
    return true;
}

// A chunk size of 0 would make the first chunk empty and end the transfer before any data, so it
// becomes 1.
CIncrementalSender::CIncrementalSender(std::string bytes, std::size_t chunkSize)
    : mBytes(std::move(bytes)), mChunkSize(chunkSize > 0 ? chunkSize : 1)
{
}

std::string_view CIncrementalSender::Next()
{
    if (mDone)
        return {};
    // Ten bytes in chunks of 4 go out as 4, 4, 2 and 0. The views point into mBytes, so the sender
    // must outlive their use.
    const std::size_t size = std::min(mChunkSize, mBytes.size() - mOffset);
    const std::string_view chunk(mBytes.data() + mOffset, size);
    mOffset += size;
    if (size == 0)
        mDone = true;
    return chunk;
}

bool ReadXdndEnter(const std::uint32_t data[5], SXdndEnter& enter)
{
    enter = SXdndEnter{};
    enter.source = data[0];
    // The top byte is the version and bit 0 the flag: 0x05000001 is version 5 with more than three
    // types.
    enter.version = static_cast<int>(data[1] >> 24);
    enter.moreThanThreeTypes = (data[1] & 1u) != 0;
    if (enter.version < 3 || enter.version > 5)
        return false;
    for (int i = 2; i < 5; ++i)
        if (data[i] != 0)
            enter.types.push_back(data[i]);
    return true;
}

void ReadXdndPosition(const std::uint32_t data[5], SXdndPosition& position)
{
    position.source = data[0];
    // Root coordinates, x in the high and y in the low 16 bits, both signed.
    position.rootX = static_cast<std::int16_t>(data[2] >> 16);
    // For example 0x0064FFF6 gives x 100 and y -10.
    position.rootY = static_cast<std::int16_t>(data[2] & 0xFFFF);
    position.time = data[3];
    position.action = data[4];
}

} // namespace Velmor::Platform::X11
