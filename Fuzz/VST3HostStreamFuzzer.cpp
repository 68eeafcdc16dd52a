// The host's memory stream under the calls a plug-in makes on it while saving or loading a state:
// seeks of any offset from any origin, reads and writes of any count, over a stream of any bound.
// Every answer, position and byte is checked against a plain model; a position or size beyond the
// bound is refused and leaves the stream as it was.
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace HostStreamFuzz
{

using namespace Velmor::Platform::VST3;
using Velmor::Platform::VST3Hosting::CMemoryStream;

// Runs up to 256 operations on one stream and, beside it, on a model made of a byte vector and a
// position. In each step the model works out the expected answer before the stream is called, and
// takes on the change only if the call succeeded. Sums are made in 128 bits, so the model stays
// right where a 64-bit sum would overflow. Offsets and counts are drawn with a leaning towards the
// limits of their types and of the stream.
constexpr const char* kStreamHarness = "VST3HostStream";
constexpr int64 kLargest = std::numeric_limits<int64>::max();
// The model writes no further than this, so that a run stays small whatever the bound.
constexpr int64 kFarthestWrite = int64{1} << 20;

int64 Offset(Velmor::Fuzz::CByteReader& reader)
{
    static const int64 kSpecial[] = {0, 1, -1, 2, -2, 16, 4096, int64{1} << 40, -(int64{1} << 40), kLargest,
                                     std::numeric_limits<int64>::min(), kLargest - 1, CMemoryStream::kDefaultMaxBytes,
                                     CMemoryStream::kDefaultMaxBytes + 1};
    // Kinds 0 to 13 pick from the table, 14 to 127 give a small step of -128 to 127, and the rest
    // any 64-bit value. Kind 20 followed by byte 255 is -1.
    const std::uint8_t kind = reader.Byte();
    if (kind < std::size(kSpecial))
        return kSpecial[kind];
    if (kind < 128)
        return static_cast<std::int8_t>(reader.Byte());
    return reader.Value<int64>();
}

int32 Count(Velmor::Fuzz::CByteReader& reader)
{
    const std::uint8_t kind = reader.Byte();
    if (kind == 255)
        return std::numeric_limits<int32>::max();
    if (kind == 254)
        return -1;
    if (kind == 253)
        return std::numeric_limits<int32>::min();
    // Gives 0 to 64, and 64 is the size of the target's buffer, so an ordinary count never reaches
    // past it.
    return kind % 65;
}

} // namespace HostStreamFuzz

VELMOR_FUZZ_TARGET(VST3HostStream)
{
    using namespace HostStreamFuzz;
    Velmor::Fuzz::CByteReader reader(data, size);
    static const int64 kBounds[] = {0, 1, 16, 4096, CMemoryStream::kDefaultMaxBytes, kLargest};
    // The bound may be smaller than the up to 31 bytes the stream starts with; seeking to the end
    // is then refused.
    const int64 bound = kBounds[reader.Byte() % std::size(kBounds)];
    std::vector<char> bytes(reader.Byte() % 32, 'i');
    CMemoryStream stream(bytes, bound);
    int64 position = 0;
    char buffer[64];
    for (int step = 0; step < 256 && !reader.IsEmpty(); ++step)
    {
        const std::uint8_t op = reader.Byte();
        switch (op % 4)
        {
        case 0:
        {
            // Mode 3 is no valid origin and has to be refused whatever the offset.
            const int32 mode = reader.Byte() % 4;
            const int64 offset = Offset(reader);
            const __int128 base = mode == IBStream::kIBSeekCur   ? position
                                  : mode == IBStream::kIBSeekEnd ? static_cast<int64>(bytes.size())
                                                                 : 0;
            const __int128 target = base + offset;
            // The order matters: a bad mode or a negative target is an invalid argument, and only
            // then does the bound count. With 10 bytes and a bound of 16, 6 past the end succeeds
            // and 7 gives kResultFalse.
            const tresult expected = mode > IBStream::kIBSeekEnd ? kInvalidArgument
                                     : target < 0               ? kInvalidArgument
                                     : target > bound           ? kResultFalse
                                                                : kResultOk;
            // No position can be -7, so finding it afterwards shows that a refused seek left the
            // answer alone.
            int64 answer = -7;
            const tresult result = stream.seek(offset, mode, &answer);
            if (result != expected)
                Velmor::Fuzz::Fail(kStreamHarness, "a seek answered other than expected");
            if (result == kResultOk)
            {
                // May lie past the last byte; the seek itself does not grow the stream.
                position = static_cast<int64>(target);
                if (answer != position)
                    Velmor::Fuzz::Fail(kStreamHarness, "a seek reported another position");
            }
            else if (answer != -7)
                Velmor::Fuzz::Fail(kStreamHarness, "a refused seek reported a position");
            break;
        }
        case 1:
        {
            const int32 count = Count(reader);
            const __int128 end = static_cast<__int128>(position) + count;
            // This also keeps the largest count away from the 64-byte buffer: its end lies beyond
            // kFarthestWrite, so it is either skipped here or expected to be refused.
            if (count >= 0 && end <= bound && end > kFarthestWrite)
                break; // allowed, but more memory than a run should take
            for (char& c : buffer)
                c = static_cast<char>(reader.Byte());
            // A write that does not fit is refused whole, not cut short: at position 10 with a
            // bound of 16, 8 bytes write nothing.
            const tresult expected = count < 0 ? kInvalidArgument : end > bound ? kResultFalse : kResultOk;
            int32 written = -7;
            const tresult result = stream.write(buffer, count, &written);
            if (result != expected)
                Velmor::Fuzz::Fail(kStreamHarness, "a write answered other than expected");
            if (result == kResultOk)
            {
                // Fills a gap left by a seek with zeros: 2 bytes at position 10 of a 4-byte stream
                // make 12, with zeros from 4 to 9. Even a write of no bytes past the end extends
                // the model up to the position.
                if (static_cast<std::size_t>(end) > bytes.size())
                    bytes.resize(static_cast<std::size_t>(end));
                std::copy(buffer, buffer + count, bytes.begin() + static_cast<std::ptrdiff_t>(position));
                position = static_cast<int64>(end);
            }
            // Unlike a refused seek, a refused write has to report, and the count is 0.
            if (written != (result == kResultOk ? count : 0))
                Velmor::Fuzz::Fail(kStreamHarness, "a write reported another count");
            break;
        }
        case 2:
        {
            // Large counts are cut to the buffer, while negative ones pass through to be refused.
            const int32 count = std::min(Count(reader), static_cast<int32>(sizeof(buffer)));
            const int64 available =
                position < static_cast<int64>(bytes.size()) ? static_cast<int64>(bytes.size()) - position : 0;
            // A read at or past the end expects 0 bytes and still kResultOk.
            const int32 expected = count > 0 ? static_cast<int32>(std::min<int64>(count, available)) : 0;
            int32 read = -7;
            const tresult result = stream.read(buffer, count, &read);
            if (result != (count < 0 ? kInvalidArgument : kResultOk) || read != expected)
                Velmor::Fuzz::Fail(kStreamHarness, "a read answered other than expected");
            if (expected > 0 &&
                std::memcmp(buffer, bytes.data() + position, static_cast<std::size_t>(expected)) != 0)
                Velmor::Fuzz::Fail(kStreamHarness, "a read gave other bytes than were written");
            position += expected;
            break;
        }
        default:
        {
            int64 at = -7;
            if (stream.tell(&at) != kResultOk || at != position)
                Velmor::Fuzz::Fail(kStreamHarness, "tell answered another position");
            break;
        }
        }
        // Compared after every step, so a refused call, a read or a seek that altered the contents
        // is caught at once.
        if (stream.GetBytes() != bytes)
            Velmor::Fuzz::Fail(kStreamHarness, "the stream's bytes differ from what was written");
    }
    return 0;
}
