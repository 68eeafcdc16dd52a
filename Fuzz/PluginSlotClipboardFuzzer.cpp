// A plug-in slot pasting what another application may have left on the clipboard: a slot value
// item of any class and content, and a slot name of any bytes, with the plug-in folders set to
// an empty folder so that nothing loads. A paste that reads sets the slot and its name (cut at its
// first NUL and at the bound); one that does not leaves both as they were.
#include "Support/CByteReader.h"
#include "Support/EmptyPluginFolders.h"
#include "Support/FuzzHarness.h"
#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/SlotUI/CLoadAudioPluginAction.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/Clipboard/CClipboard.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace Velmor;
using Audio::PluginHost::CLoadAudioPluginAction;

namespace
{

// Each input is cut into a selector byte, a two-byte split, the slot item's bytes and the name's
// bytes, and the last two are offered on the clipboard under wrapped type names. A paste action is
// then connected to a small model holding a slot, a sample rate and a name, and a counter listens
// for changes of the slot. That count decides which rule is checked: with no change the name must
// still be the model's initial one, otherwise it must match the clipboard's. The clipboard
// instance outlives a run, so it is cleared both before and after.
constexpr const char* kSlotClipboardClasses[] = {
    "{3E2902C6-FFDD-448D-8848-B2BE23C77690}", "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}",
    "{37B3E375-2258-4189-8507-350088B68F4C}", "{8AEA2701-2745-4DF5-A676-A38410DC2723}"};

/** The slot's objects, reached by id as a model offers them. */
class CSlotClipboardModel final : public AppEngine::IAppModelConnect
{
public:
    CSlotClipboardModel()
    {
        // The maximum is raised first, so that 44100 already lies within the range when it is set.
        rate.GetInfoObject().SetMaxValue(200000.0);
        rate.SetValue(44100.0);
        // The target compares against this same text to tell that a paste left the name alone, so
        // the two must change together.
        custom.SetValue("Before");
        mObjects["slot"].reset(DataModel::CreateObjectDynamicObject(mContext, &slot, false, 0));
        mObjects["rate"].reset(DataModel::CreateObjectDynamicObject(mContext, &rate, false, 0));
        mObjects["custom"].reset(DataModel::CreateObjectDynamicObject(mContext, &custom, false, 0));
    }
    Runtime::IDynamicObject* FindObject(const char* id) override
    {
        // A null id is replaced before the lookup because building a std::string from a null
        // pointer is undefined. An id the constructor did not register gives null.
        const auto found = mObjects.find(id != nullptr ? id : "");
        return found != mObjects.end() ? found->second.get() : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    DataModel::Objects::CCaptureCustomProperty slot;
    DataModel::Objects::CCaptureParam rate;
    DataModel::Objects::CCaptureString custom;

private:
    DataModel::CDynamicObjectContext mContext;
    // Declared last so that it is destroyed first: the wrappers go while the context and the three
    // objects they were built on still exist.
    std::map<std::string, std::unique_ptr<Runtime::IDynamicObject>> mObjects;
};

class CSlotClipboardCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Builds the type name for a clipboard item from a suffix and a data type. The text is returned as
// a std::string because the local buffer ends with the call.
std::string SlotClipboardTypeName(const char* suffix, const char* dataType)
{
    Core::CCharString name;
    Serialization::CObjectClipboard::WrapClipboardText(suffix, dataType, name);
    return name.GetString();
}

} // namespace

VELMOR_FUZZ_TARGET(PluginSlotClipboard)
{
    Fuzz::UseEmptyPluginFolders();
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t selector = reader.Byte();
    const std::size_t split = reader.Value<std::uint16_t>();
    const std::size_t rest = reader.GetRemaining();
    // The payload starts after whatever the reader consumed. With 7 bytes left and a split of 5,
    // the slot item gets 5 bytes and the name 2; a split of 7 or more leaves the name empty.
    const auto* bytes = data + (size - rest);
    const std::size_t itemSize = split < rest ? split : rest;

    System::IClipboard& clipboard = System::CClipboard::GetInstance();
    clipboard.Clear();
    // The selector's low two bits choose the class and the next bit decides whether a name is
    // offered: 6 gives 6 % 4 = 2, the third class, and 6 & 4 is set, so a name goes along.
    const std::string slotType =
        SlotClipboardTypeName(kSlotClipboardClasses[selector % 4], CLoadAudioPluginAction::kSlotDataType);
    clipboard.SetData(bytes, static_cast<int>(itemSize), slotType.c_str());
    const bool withName = (selector & 4) != 0;
    // Built with an explicit length so that NUL bytes inside the input are kept and reach the
    // clipboard.
    const std::string nameBytes(reinterpret_cast<const char*>(bytes + itemSize), rest - itemSize);
    if (withName)
        clipboard.SetData(nameBytes.data(), static_cast<int>(nameBytes.size()),
                          SlotClipboardTypeName(CLoadAudioPluginAction::kNamePayload, CLoadAudioPluginAction::kNameDataType)
                              .c_str());

    CSlotClipboardModel model;
    CSlotClipboardCounter changes;
    // Attached before the action connects, so a change made while connecting would count as well
    // as one made by the paste.
    model.slot.GetValueChangedEventProvider()->AddListener(changes);
    {
        CLoadAudioPluginAction slot;
        // These ids must equal the keys registered by the model's constructor, or FindObject
        // returns null for them.
        slot.GetAttributes().pluginPropertyId = "slot";
        slot.GetAttributes().sampleRateParamId = "rate";
        slot.GetAttributes().customNameStringId = "custom";
        (void)slot.ConnectToModel(model);
        slot.PastePlugin();
        if (slot.GetPlugin() != nullptr)
            Fuzz::Fail("PluginSlotClipboard", "a plug-in loaded from an empty folder");
        const char* name = model.custom.GetValue();
        const std::string custom = name != nullptr ? name : "";
        if (changes.count == 0 && custom != "Before")
            Fuzz::Fail("PluginSlotClipboard", "a paste that did not read changed the slot's name");
        if (changes.count != 0)
        {
            // Stays empty when no name was offered: a paste that sets the slot without a name item
            // must clear the old name, not keep it.
            std::string expected;
            if (withName)
            {
                // The bound is applied before the search for a NUL, so strnlen never runs past the
                // bytes. For the four bytes "ab", NUL, "c" it returns 2 and the expected name is
                // "ab".
                const std::size_t bound = std::min<std::size_t>(nameBytes.size(), CLoadAudioPluginAction::kMaxPastedNameBytes);
                expected = std::string(nameBytes.data(), strnlen(nameBytes.data(), bound));
            }
            if (custom != expected)
                Fuzz::Fail("PluginSlotClipboard", "the pasted name is not the clipboard's text");
            if (model.slot.GetValue().QueryInterface(Audio::PluginHost::CAudioPluginPropertyValue::InterfaceId) == nullptr)
                Fuzz::Fail("PluginSlotClipboard", "the slot took a value that is no slot value");
        }
        slot.DisconnectFromModel();
    }
    // The counter is declared after the model and so is destroyed before it; the event must drop
    // its listener first.
    model.slot.GetValueChangedEventProvider()->PurgeListener(&changes);
    clipboard.Clear();
    return 0;
}
