/*
 * Turns a preset into bytes and back. The writer puts down the header with an empty list offset,
 * appends the chunks while noting where each begins, fills in the offset and ends with the list.
 * The reader goes from the header to the list and from there to the chunks, checking each range
 * before touching it.
 */
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"

#include <cstring>

namespace Velmor::Audio::VST3Host
{

namespace
{

// Header: tag 4, a number 4, class digits 32, list offset 8, together 48 bytes. List header: tag 4
// and count 4. Entry: tag 4, offset 8 and size 8, together 20.
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kListHeaderSize = 8;
constexpr std::size_t kEntrySize = 20;
constexpr std::int32_t kMaxEntries = 128;

// Lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00 00.
void PutLE(std::vector<char>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Overwrites bytes already there; the range from at must lie within out, which is not grown.
void PatchLE(std::vector<char>& out, std::size_t at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLE(const char* bytes, int count)
{
    std::uint64_t value = 0;
    // Built from the highest byte down. The cast to unsigned char matters where char is signed:
    // 0xFF would otherwise fill all higher bits with ones.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string ClassIdToString(const char* classId16)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        const auto byte = static_cast<unsigned char>(classId16[i]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

bool ClassIdFromString(const std::string& text, char* classId16)
{
    if (text.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i)
    {
        const int high = HexValue(text[static_cast<std::size_t>(2 * i)]);
        const int low = HexValue(text[static_cast<std::size_t>(2 * i + 1)]);
        if (high < 0 || low < 0)
            return false;
        // Written digit pair by digit pair, 7F giving 7 * 16 + 15 = 127, so a bad digit later on
        // leaves the earlier bytes changed.
        classId16[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

std::vector<char> WriteVST3Preset(const SVST3Preset& preset)
{
    std::vector<char> out = {'V', 'S', 'T', '3'};
    PutLE(out, 1, 4);
    std::string id = preset.classId;
    // Cut or padded to exactly 32 characters, which keeps the list offset at byte 40.
    id.resize(32, '0');
    out.insert(out.end(), id.begin(), id.end());
    // Room for the list offset, known only once the chunks are in.
    PutLE(out, 0, 8);
    struct SEntry
    {
        const char* id;
        std::size_t offset, size;
    };
    std::vector<SEntry> entries;
    // The offset is taken before the chunk is appended: with 100 bytes of component state, Comp
    // starts at 48 and Cont at 148.
    entries.push_back({"Comp", out.size(), preset.componentState.size()});
    out.insert(out.end(), preset.componentState.begin(), preset.componentState.end());
    if (preset.hasControllerState)
    {
        entries.push_back({"Cont", out.size(), preset.controllerState.size()});
        out.insert(out.end(), preset.controllerState.begin(), preset.controllerState.end());
    }
    PatchLE(out, 40, out.size(), 8);
    out.insert(out.end(), {'L', 'i', 's', 't'});
    PutLE(out, entries.size(), 4);
    for (const SEntry& entry : entries)
    {
        out.insert(out.end(), entry.id, entry.id + 4);
        PutLE(out, entry.offset, 8);
        PutLE(out, entry.size, 8);
    }
    return out;
}

bool ReadVST3Preset(const char* bytes, std::size_t size, SVST3Preset& preset)
{
    if (bytes == nullptr || size < kHeaderSize || std::memcmp(bytes, "VST3", 4) != 0)
        return false;
    // Cleared before the remaining checks, so a preset refused further down may be left empty or
    // partly filled.
    preset = SVST3Preset{};
    preset.classId.assign(bytes + 8, 32);
    // Parsed only to check the digits; classId keeps the text as read, including its case.
    char parsed[16];
    if (!ClassIdFromString(preset.classId, parsed))
        return false;
    const std::uint64_t listOffset = GetLE(bytes + 40, 8);
    // The order matters: size - listOffset would wrap if the offset passed the end, and the tag is
    // compared only once its bytes are known to exist.
    if (listOffset < kHeaderSize || listOffset > size || size - listOffset < kListHeaderSize ||
        std::memcmp(bytes + listOffset, "List", 4) != 0)
        return false;
    const auto count = static_cast<std::int32_t>(GetLE(bytes + listOffset + 4, 4));
    // Dividing the room by the entry size avoids a product. A stored count with its top bit set
    // turns negative and is refused here too.
    if (count <= 0 || count > kMaxEntries ||
        (size - listOffset - kListHeaderSize) / kEntrySize < static_cast<std::size_t>(count))
        return false;
    bool haveComponent = false;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const char* entry = bytes + listOffset + kListHeaderSize + static_cast<std::size_t>(i) * kEntrySize;
        const std::uint64_t offset = GetLE(entry + 4, 8);
        const std::uint64_t length = GetLE(entry + 12, 8);
        // Chunks lie in the data area, before the list.
        if (offset < kHeaderSize || offset > listOffset || length > listOffset - offset)
            return false;
        // The first chunk of each kind counts. Repeats and unknown tags are skipped, though their
        // ranges must still be valid.
        std::vector<char>* target = nullptr;
        if (std::memcmp(entry, "Comp", 4) == 0 && !haveComponent)
        {
            target = &preset.componentState;
            haveComponent = true;
        }
        else if (std::memcmp(entry, "Cont", 4) == 0 && !preset.hasControllerState)
        {
            target = &preset.controllerState;
            preset.hasControllerState = true;
        }
        if (target != nullptr)
            target->assign(bytes + offset, bytes + offset + length);
    }
    // The component state is required, the controller state optional.
    return haveComponent;
}

} // namespace Velmor::Audio::VST3Host
