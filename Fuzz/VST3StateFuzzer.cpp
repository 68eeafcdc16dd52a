// The VST3 state block: any bytes are read as a host's saved state (length, XML text, root
// "Preset") into a stand-in for the plug-in state; what it accepts saves, loads into a fresh
// state and saves again to the same bytes. Then the same bytes go to the product's plug-in with
// its editor open: a state it takes writes, reads back and writes again to the same bytes.
#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Ext/VST3Plugin/VST3StateFraming.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Platform/VST3/IBStream.h"
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Support/PluginRig.h"
#include "Velmor/Audio/Plugin/CAudioPluginCreationInfo.h"
#include "Velmor/Audio/Plugin/Presets/IPluginStateSerializer.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

namespace VST3 = Velmor::Platform::VST3;

// Drives the state framing functions and then a real plug-in through in-memory streams, each stage
// feeding the next. CByteStream carries the bytes: written ones collect at its end, and reading
// goes forward from its start. CState takes and gives the values in the first stage, and its
// equality shows whether a reload lost something. SPlugWithEditor builds the plug-in with an open
// window once, and the target keeps it from one input to the next. An input the first stage
// refuses ends there and does not reach the plug-in.
class CByteStream final : public VST3::IBStream
{
public:
    CByteStream() = default;
    CByteStream(const std::uint8_t* data, std::size_t size) : mBytes(data, data + size) {}

    VST3::tresult queryInterface(const VST3::TUID, void** obj) override
    {
        *obj = nullptr;
        return VST3::kNoInterface;
    }
    // The streams here live on the stack and are passed by address, so no count is kept and
    // release must not delete.
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::tresult read(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesRead) override
    {
        if (numBytes < 0)
            return VST3::kInvalidArgument;
        // The position never passes the end, so the subtraction cannot wrap. Near the end the read
        // is short but still succeeds: with 10 bytes and position 8, a request for 4 copies 2, and
        // the caller learns this from the count alone.
        const std::size_t n = std::min(mBytes.size() - mPosition, static_cast<std::size_t>(numBytes));
        std::copy_n(mBytes.data() + mPosition, n, static_cast<std::uint8_t*>(buffer));
        mPosition += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<VST3::int32>(n);
        return VST3::kResultOk;
    }
    VST3::tresult write(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return VST3::kInvalidArgument;
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        // Appends wherever the read position is, so writing does not disturb a reader's place.
        mBytes.insert(mBytes.end(), bytes, bytes + numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return VST3::kResultOk;
    }
    // Without seeking, a reader has to take the block in one forward pass.
    VST3::tresult seek(VST3::int64, VST3::int32, VST3::int64*) override { return VST3::kNotImplemented; }
    VST3::tresult tell(VST3::int64* pos) override
    {
        *pos = static_cast<VST3::int64>(mPosition);
        return VST3::kResultOk;
    }
    const std::vector<std::uint8_t>& GetBytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mPosition = 0;
};

// A few values of the plug-in state document; absent ones keep their defaults.
class CState final : public Velmor::Audio::Plugin::IPluginStateSerializer
{
public:
    bool SerializeState(Velmor::Serialization::IWriteDataStream& stream) override
    {
        return stream.WriteInt("version", version) && stream.WriteString("progName", name.c_str()) &&
               stream.WriteBool("MIDIInputDefault", midiDefault);
    }
    bool DeSerializeState(const Velmor::Serialization::IReadDataStream& stream) override
    {
        (void)stream.ReadInt("version", version);
        // Starts as null so that delete[] is harmless if the read leaves it untouched; an array
        // that is handed over is freed here once its text is copied into name.
        char* text = nullptr;
        if (stream.ReadString("progName", text) && text != nullptr)
            name = text;
        delete[] text;
        (void)stream.ReadBool("MIDIInputDefault", midiDefault);
        // True even when no value was found, so refusing an input is left to the framing code
        // around this call.
        return true;
    }
    bool operator==(const CState& other) const
    {
        return version == other.version && name == other.name && midiDefault == other.midiDefault;
    }

    int version = 4;
    std::string name;
    bool midiDefault = true;
};

/** The product's plug-in with its editor open on the headless backend, in a skin whose controls
    show a few of its parameters. */
struct SPlugWithEditor
{
    SPlugWithEditor()
    {
        // Three knobs of 40 by 40 side by side fill the 120 by 40 skin, the same size as the
        // parent window below. sizeof counts the closing zero, so one byte less is written to the
        // file.
        static const char kSkin[] = "<SKIN width='120' height='40'><ROW>"
                                    "<INVISIBLE_PARAM_KNOB param_id='dsp.input1' width='40' height='40'/>"
                                    "<INVISIBLE_PARAM_KNOB param_id='dsp.input42' width='40' height='40'/>"
                                    "<INVISIBLE_PARAM_KNOB param_id='dsp.input12' width='40' height='40'/>"
                                    "</ROW></SKIN>";
        (void)skin.Write(kSkin, sizeof(kSkin) - 1);
        Velmor::Audio::Plugin::CAudioPluginCreationInfo info;
        info.filter = new PluginsFilters::CKordrax(PluginsFilters::CKordrax::CConfig{});
        // Kept in a member as well as handed over in info, since the skin file and the window are
        // set through it after the plug-in exists.
        gui = new Velmor::Audio::Plugin::CAudioPluginSkinGUI(backend);
        info.gui = gui;
        plug = new VelmorExt::VST3Plugin::CVST3Plug(info, config);
        gui->SetSkinFile(skin.GetPath());
        Velmor::GUI::Private::SBackendWindowParams params;
        params.frame = {0, 0, 120, 40};
        // The headless window number travels as a pointer, the form in which Open takes its
        // parent. A successful Open is not enough: there must be a native view too.
        open = gui->Open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(backend.CreateWindow(params)))) &&
               gui->GetNativeView() != nullptr;
    }

    Velmor::Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CStaticSettings config{Velmor::Testing::kUnreachableRoot, "fuzz", false};
    const Velmor::Fuzz::CTemporaryFile skin{"editor.xml"};
    Velmor::Audio::Plugin::CAudioPluginSkinGUI* gui = nullptr; // the plug-in's
    VelmorExt::VST3Plugin::CVST3Plug* plug = nullptr;          // lives with the process
    bool open = false;
};

} // namespace

VELMOR_FUZZ_TARGET(VST3State)
{
    CByteStream input(data, size);
    CState state;
    if (VelmorExt::VST3Plugin::ReadVST3State(&input, state) != VST3::kResultOk)
        return 0;

    CByteStream saved;
    if (VelmorExt::VST3Plugin::WriteVST3State(&saved, state) != VST3::kResultOk)
        Velmor::Fuzz::Fail("VST3State", "an accepted state does not save");
    // The block opens with a 32-bit length in the machine's byte order, which counts the text and
    // its closing zero. A text of 99 characters gives n = 100 and a block of 104 bytes whose last
    // byte is 0.
    VST3::int32 n = 0;
    std::memcpy(&n, saved.GetBytes().data(), sizeof n);
    if (saved.GetBytes().size() != sizeof n + static_cast<std::size_t>(n) || saved.GetBytes().back() != 0)
        Velmor::Fuzz::Fail("VST3State", "the saved block's length does not match its text");

    // Starts from the defaults, so a value lost in saving shows up as a difference unless it
    // equals its default.
    CState reloaded;
    CByteStream again(saved.GetBytes().data(), saved.GetBytes().size());
    if (VelmorExt::VST3Plugin::ReadVST3State(&again, reloaded) != VST3::kResultOk || !(reloaded == state))
        Velmor::Fuzz::Fail("VST3State", "a saved state does not load back the same");
    // Comparing bytes as well as values also catches differences in the text that CState does not
    // read back.
    CByteStream resaved;
    if (VelmorExt::VST3Plugin::WriteVST3State(&resaved, reloaded) != VST3::kResultOk ||
        resaved.GetBytes() != saved.GetBytes())
        Velmor::Fuzz::Fail("VST3State", "saving again gives other bytes");

    // The one instance serves all later inputs, so the plug-in enters setState holding whatever
    // earlier inputs left in it.
    static SPlugWithEditor product;
    if (!product.open)
        Velmor::Fuzz::Fail("VST3State", "the product's editor does not open");
    // The first stream has already been read from and cannot seek back, so the bytes go into a new
    // one.
    CByteStream given(data, size);
    if (product.plug->setState(&given) != VST3::kResultOk)
        return 0;
    CByteStream first;
    if (product.plug->getState(&first) != VST3::kResultOk)
        Velmor::Fuzz::Fail("VST3State", "the product does not save the state it took");
    // Two of the plug-in's own writes are compared, not a write with the input, which may be
    // spelled differently or leave values out and still be taken.
    CByteStream back(first.GetBytes().data(), first.GetBytes().size());
    CByteStream second;
    if (product.plug->setState(&back) != VST3::kResultOk || product.plug->getState(&second) != VST3::kResultOk ||
        second.GetBytes() != first.GetBytes())
        Velmor::Fuzz::Fail("VST3State", "with the editor open, a state read back writes other bytes");
    return 0;
}
