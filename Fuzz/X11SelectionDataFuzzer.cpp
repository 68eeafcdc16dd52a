// What other applications hand the X11 backend: selection target lists, INCR chunks, text of the
// UTF-8 and Latin-1 targets, URI lists of files and XDND messages. Target lists stay within their
// bound and hold no zero; text always comes out as valid UTF-8; a path is absolute, holds no zero
// byte and, written back as a URI list, reads again unchanged; chunks put together are the bytes
// sent, or the transfer failed.
#include "Platform/X11/SelectionData.h"
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace Velmor;
using namespace Velmor::Platform::X11;

VELMOR_FUZZ_TARGET(X11SelectionData)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::vector<std::uint32_t> atoms = ReadAtomList(data, size);
    if (atoms.size() > kMaxSelectionTargets || std::find(atoms.begin(), atoms.end(), 0u) != atoms.end())
        Fuzz::Fail("X11SelectionData", "a target list beyond its bound or with a zero atom");

    for (bool latin1 : {false, true})
    {
        const std::string text = ReadSelectionText(bytes, latin1);
        if (ReadSelectionText(text, false) != text || text.find('\0') != std::string::npos)
            Fuzz::Fail("X11SelectionData", "selection text is not valid UTF-8");
    }

    const std::vector<std::string> paths = ReadFilePathsFromURIList(bytes);
    if (paths.size() > kMaxDroppedFiles)
        Fuzz::Fail("X11SelectionData", "more files than the bound");
    std::string list;
    for (const std::string& path : paths)
    {
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
            Fuzz::Fail("X11SelectionData", "a path that is not absolute or holds a zero byte");
        list += GUI::Private::PathToFileURL(path) + "\r\n";
    }
    if (ReadFilePathsFromURIList(list) != paths)
        Fuzz::Fail("X11SelectionData", "paths written as a URI list read back changed");

    // The input as INCR chunks, each length taken from a byte before it.
    Fuzz::CByteReader reader(data, size);
    CIncrementalReceiver receiver(reader.Value<std::uint16_t>());
    std::string sent;
    while (!reader.IsEmpty() && !receiver.IsDone() && !receiver.HasFailed())
    {
        const std::string chunk = reader.Text(255);
        sent += chunk;
        receiver.Append(chunk.data(), chunk.size());
    }
    if (receiver.IsDone() && receiver.Take() != sent)
        Fuzz::Fail("X11SelectionData", "chunks put together differ from those sent");

    if (size >= 20)
    {
        std::uint32_t message[5];
        std::memcpy(message, data, sizeof message);
        SXdndEnter enter;
        if (ReadXdndEnter(message, enter) && (enter.types.size() > 3 || enter.version < 3 || enter.version > 5))
            Fuzz::Fail("X11SelectionData", "an XDND enter read outside its limits");
        SXdndPosition position;
        ReadXdndPosition(message, position);
        if (position.rootX < -32768 || position.rootX > 32767 || position.rootY < -32768 || position.rootY > 32767)
            Fuzz::Fail("X11SelectionData", "an XDND position beyond 16 bits");
    }
    return 0;
}
