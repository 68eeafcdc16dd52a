#include "Ext/VST3Plugin/VST3StateFraming.h"

#include "Platform/VST3/IBStream.h"
#include "Velmor/Audio/Plugin/Presets/IPluginStateSerializer.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <cstring>
#include <memory>
#include <new>

namespace VelmorExt::VST3Plugin
{

namespace VST3 = Velmor::Platform::VST3;
using Velmor::Serialization::CXmlDataObject;

namespace
{

constexpr const char* kRootName = "Preset";

// kResultOk only when the stream took every byte.
VST3::tresult WriteAll(VST3::IBStream& stream, const void* bytes, VST3::int32 size)
{
    VST3::int32 written = 0;
    const VST3::tresult result = stream.write(const_cast<void*>(bytes), size, &written);
    if (result != VST3::kResultOk)
        return result;
    return written == size ? VST3::kResultOk : VST3::kResultFalse;
}

// Streams may hand out fewer bytes than asked on each read: reads go on until all are there,
// the stream has no more (a read giving none) or a read fails.
bool ReadAll(VST3::IBStream& stream, void* bytes, VST3::int32 size)
{
    auto* target = static_cast<char*>(bytes);
    VST3::int32 done = 0;
    while (done < size)
    {
        VST3::int32 read = 0;
        if (stream.read(target + done, size - done, &read) != VST3::kResultOk || read <= 0 || read > size - done)
            return false;
        done += read;
    }
    return true;
}

} // namespace

VST3::tresult WriteVST3State(VST3::IBStream* stream, Velmor::Audio::Plugin::IPluginStateSerializer& state)
{
    if (stream == nullptr)
        return VST3::kInvalidArgument;
    CXmlDataObject document(kRootName, CXmlDataObject::Attributes);
    if (!state.SerializeState(document))
        return VST3::kResultFalse;
    char* printed = nullptr;
    if (!document.Print(printed) || printed == nullptr)
    {
        delete[] printed;
        return VST3::kResultFalse;
    }
    const std::unique_ptr<char[]> text(printed);
    const std::size_t length = std::strlen(text.get()) + 1;
    if (length > static_cast<std::size_t>(kMaxStateBytes))
        return VST3::kResultFalse; // a block that no reader would take back
    const VST3::int32 n = static_cast<VST3::int32>(length);
    const VST3::tresult lengthWritten = WriteAll(*stream, &n, sizeof n);
    if (lengthWritten != VST3::kResultOk)
        return lengthWritten;
    return WriteAll(*stream, text.get(), n);
}

VST3::tresult ReadVST3State(VST3::IBStream* stream, Velmor::Audio::Plugin::IPluginStateSerializer& state)
{
    if (stream == nullptr)
        return VST3::kInvalidArgument;
    VST3::int32 n = 0;
    if (!ReadAll(*stream, &n, sizeof n) || n <= 0 || n > kMaxStateBytes)
        return VST3::kInvalidArgument;
    const std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<std::size_t>(n)]);
    if (text == nullptr || !ReadAll(*stream, text.get(), n))
        return VST3::kInvalidArgument;
    text[static_cast<std::size_t>(n) - 1] = '\0'; // a block without its zero byte loses its last one

    CXmlDataObject document("Root");
    if (!document.Parse(text.get()))
        return VST3::kInvalidArgument;
    const char* root = document.GetRootName();
    if (root == nullptr || std::strcmp(root, kRootName) != 0)
        return VST3::kInvalidArgument;
    return state.DeSerializeState(document) ? VST3::kResultOk : VST3::kInvalidArgument;
}

} // namespace VelmorExt::VST3Plugin
