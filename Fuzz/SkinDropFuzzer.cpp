// What a drop on a skin widget reads: an object item of a parameter's or a string's kind, plain
// text, a file-URL list, or a dropped file of any content and extension, offered with any
// operations, into a drop target of a parameter (object and file receivers, the file's path and
// name strings) and a string. A drop that takes nothing changes nothing; after any drop no
// capture stays open and the target shows no drag. A value a drop set, dragged from a source of
// the same kind, drops into a fresh target to the same value.
#include "Support/CByteReader.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"
#include "Velmor/Views/GUIActions/CObjectTransfer.h"
#include "Velmor/Views/SkinUI/Detail/SkinDragDrop.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::Detail::CModelDropTargetCapture;
using AppEngine::Detail::CObjectFileDataReceiver;
using AppEngine::GUIActions::CObjectDataProvider;
using AppEngine::GUIActions::CObjectDataReceiver;

namespace
{

class CSkinDropNative final : public GUI::INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

// Position and buttons are the same for each drop; the two modifier flags are the one thing that
// varies, so a different outcome for the same data and offer comes from Alt or Ctrl.
class CSkinDropEvent final : public GUI::IMouseEvent
{
public:
    explicit CSkinDropEvent(bool alt, bool ctrl) : mAlt(alt), mCtrl(ctrl) {}
    GUI::INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return {}; }
    // A modifier other than Alt or Ctrl reads as up, whatever the flags hold.
    bool IsKeyDown(GUI::EModifierKey key) const override
    {
        return (key == GUI::kModifierAlt && mAlt) || (key == GUI::kModifierCtrl && mCtrl);
    }
    // Button 0 is held throughout, which has to agree with IsAnyButtonDown answering true.
    bool IsButtonDown(std::int32_t button) const override { return button == 0; }
    bool IsAnyButtonDown() const override { return true; }

private:
    CSkinDropNative mNative;
    bool mAlt;
    bool mCtrl;
};

/** A parameter and a string taking drops on one widget, the parameter also from files whose path
    and name go into two more strings. */
struct SSkinDropTarget
{
    // The file receiver takes a reference to the objects dictionary here, so that member must stay
    // declared before it.
    explicit SSkinDropTarget(const std::string& fileTypes, const std::string& root)
        : file(objects, "gain", "")
    {
        // Set before the context is handed to the two CreateDynamicObject calls below.
        context.persistencyPolicy = &DataModel::CDataModelPersistencyPolicy::GetInstance();
        // Each target gets this same parameter info, so a value dragged out of one target meets
        // the same limits in the next.
        gain.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "Gain", "dB",
                                                                     "", nullptr, -24.0, 12.0, 0.0));
        gainObject.reset(DataModel::CreateDynamicObject(context, &gain, false));
        titleObject.reset(DataModel::CreateDynamicObject(context, &title, false));
        // The object receiver and the file receiver's loader share gainObject, so an object drop
        // and a file drop change the same parameter.
        paramReceiver.SetObject(gainObject.get());
        stringReceiver.SetObject(titleObject.get());
        file.GetLoader().SetObject(gainObject.get());
        file.SetFileTypes(fileTypes);
        file.SetPathString(&path);
        file.SetNameString(&name);
        file.AddRootFolder(root);
        // The object receivers take copy or move, the file receiver copy alone. An offer without
        // either bit therefore matches none of the three.
        target.AddReceiver(paramReceiver, GUI::DragDropOperation::kCopy | GUI::DragDropOperation::kMove);
        target.AddReceiver(file, GUI::DragDropOperation::kCopy);
        target.AddReceiver(stringReceiver, GUI::DragDropOperation::kCopy | GUI::DragDropOperation::kMove);
        target.Register();
    }

    // Joins all four values a drop can change, so one comparison covers a refused drop. A gain of
    // 3 with the title "kept" begins "3.000000|kept|"; the gain is compared at six decimals.
    std::string State() const
    {
        return std::to_string(gain.GetValue()) + "|" + title.GetValue() + "|" + path.GetValue() + "|" + name.GetValue();
    }

    // Plays one whole drag with the same event and offer at each step: enter, over, drop. Returns
    // the operation OnDrop chose, 0 when nothing was taken.
    std::int32_t Drop(System::IClipboard& data, std::int32_t offered, bool alt, bool ctrl)
    {
        CSkinDropEvent event(alt, ctrl);
        target.OnDragEnter(data, event, offered);
        target.OnDragOver(data, event, offered);
        const std::int32_t operation = target.OnDrop(data, event, offered);
        // Checked for refused drops as well as taken ones, and also for the fresh target in
        // CheckDraggedBack.
        if (target.IsCapturing() || target.IsDraggingOver() || target.GetDropOperation() != 0)
            Fuzz::Fail("SkinDrop", "the drop left the target dragging or capturing");
        return operation;
    }

    CoreUtilities::CMemMessageLog log;
    AppEngine::CAppObjectsDictionary objects{&log};
    DataModel::CDynamicObjectContext context;
    DataModel::Objects::CCaptureParam gain;
    DataModel::Objects::CCaptureString title, path, name;
    // Declared after the context, the parameter and the strings they are built on, so they are
    // destroyed first.
    std::unique_ptr<Runtime::IDynamicObject> gainObject, titleObject;
    GUI::LightWidgets::CGraphicsLightWidget widget{new Graphics::C2DEmptyGraphics(), true};
    CObjectDataReceiver paramReceiver{"", ""};
    CObjectDataReceiver stringReceiver{"", ""};
    CObjectFileDataReceiver file;
    // Last: it leaves the widget before the receivers go.
    CModelDropTargetCapture target{widget};
};

/** The object's value as a drag from it carries it, dropped into a fresh target. */
void CheckDraggedBack(Runtime::IDynamicObject& object, const std::string& fileTypes, const std::string& root,
                      bool isParam)
{
    CObjectDataProvider provider("", "");
    provider.SetObject(&object);
    System::CMemoryClipboard dragged;
    if (!provider.SaveDataForType(dragged, nullptr))
        Fuzz::Fail("SkinDrop", "a dropped value does not drag");
    // This target never gets the values the fuzz target sets at its start, so a 3.0 or "kept"
    // found in it afterwards came through the drag.
    SSkinDropTarget fresh(fileTypes, root);
    // Copy is offered alone and without modifiers, and both object receivers accept it, so any
    // other answer is a failure.
    if (fresh.Drop(dragged, GUI::DragDropOperation::kCopy, false, false) != GUI::DragDropOperation::kCopy)
        Fuzz::Fail("SkinDrop", "a dragged value is not taken by a target of its kind");
    // isParam must match the object's real kind, because the queried interface is used without a
    // null check. Values are compared directly here, not through the rounded text of State.
    const bool same = isParam ? Runtime::QueryInterfaceAs<DataModel::IConstCaptureParam>(object)->GetValue() ==
                                    fresh.gain.GetValue()
                              : std::strcmp(Runtime::QueryInterfaceAs<DataModel::IConstCaptureString>(object)->GetValue(),
                                            fresh.title.GetValue()) == 0;
    if (!same)
        Fuzz::Fail("SkinDrop", "a value dragged back differs");
}

} // namespace

// The leading reads pick the form, offer, modifiers, file types and name, and the rest is payload.
// Adding or moving a read shifts the meaning of every input saved so far.
VELMOR_FUZZ_TARGET(SkinDrop)
{
    Fuzz::CByteReader reader(data, size);
    // 0 and 1 are object items, 2 is text, 3 a file-URL list and 4 a real file.
    const std::uint8_t form = reader.Byte() % 5;
    // Ranges over 0 to 7, so an offer of nothing is tried too; then any operation but 0 fails the
    // check below.
    const std::int32_t offered = reader.Byte() % 8;
    const bool alt = reader.Bool();
    const bool ctrl = reader.Bool();
    // The modulo below must follow the number of entries, as must the one for kNames.
    static const char* const kFileTypes[] = {"", "*.*", "*.preset", "*.preset,*.xml", "*", ";", "*.PRESET"};
    const std::string fileTypes = kFileTypes[reader.Byte() % 7];
    static const char* const kNames[] = {"a.preset", "a.xml", "a", "a.PRESET", ".preset", "a.b.preset"};
    const std::string fileName = kNames[reader.Byte() % 6];
    // May hold NUL bytes, so the object, URL-list and file forms pass the length along.
    const std::string_view bytes = reader.RestBytes();

    const std::filesystem::path root = std::filesystem::temp_directory_path();
    SSkinDropTarget target(fileTypes, root.string());
    // Set before the state is recorded, so a refused drop that resets or clears a value shows up
    // as a change.
    target.gain.SetValue(3.0);
    target.title.SetValue("kept");
    const std::string before = target.State();

    System::CMemoryClipboard clipboard;
    // Named in every form but written only in the file form. It stays in scope until the end, so
    // the file outlasts the drop that reads it.
    const Fuzz::CTemporaryFile file(("skin-drop-" + fileName).c_str());
    switch (form)
    {
    case 0:
    case 1:
    {
        // The provider only supplies the format name for this kind; the data under it is raw
        // input, so the receiver meets malformed items under a format it accepts.
        Runtime::IDynamicObject& kind = form == 0 ? *target.gainObject : *target.titleObject;
        CObjectDataProvider provider("", "");
        provider.SetObject(&kind);
        const std::string format = provider.GetSupportedTypes().front();
        clipboard.SetData(bytes.data(), static_cast<int>(bytes.size()), format.c_str());
        break;
    }
    case 2:
        // Passed as a C string, so the text ends at the first NUL: the bytes "a", NUL, "b" arrive
        // as "a".
        GUI::SetClipboardText(clipboard, std::string(bytes).c_str());
        break;
    case 3:
        clipboard.SetData(bytes.data(), static_cast<int>(bytes.size()), GUI::Private::GetFileClipboardFormat());
        break;
    default:
        // Failing to prepare the file says nothing about the drop, so the input is skipped rather
        // than reported.
        if (!file.Write(bytes.data(), bytes.size()) || !GUI::SetClipboardFile(clipboard, file.GetPath()))
            return 0;
        break;
    }

    const std::int32_t operation = target.Drop(clipboard, offered, alt, ctrl);
    // The first test finds bits outside the offer: offered 5 and chosen 2 leaves 2. The second
    // clears the lowest set bit, so 3 & 2 leaves 2 and fails, while 2 & 1 gives 0. An operation of
    // 0 passes both.
    if ((operation & ~offered) != 0 || (operation & (operation - 1)) != 0)
        Fuzz::Fail("SkinDrop", "the drop chose an operation that was not offered, or several");
    if (operation == 0)
    {
        if (target.State() != before)
            Fuzz::Fail("SkinDrop", ("a refused drop changed the objects: " + before + " -> " + target.State()).c_str());
        return 0;
    }
    // Both objects are dragged whichever one the drop changed; the untouched one still holds its
    // starting value, which must survive the trip as well.
    CheckDraggedBack(*target.gainObject, fileTypes, root.string(), true);
    CheckDraggedBack(*target.titleObject, fileTypes, root.string(), false);
    return 0;
}
