// "Export" files (read by the load-object action) and the same bytes as pasted clipboard text:
// any bytes are read into a parameter, a string, a curve or a group of them, under an applicative
// type of the input's choice. A read that fails leaves the object's value as it was; one that
// succeeds is saved as an "Export" file, which loads into a fresh object of the same kind to the
// same value.
#include "Support/CByteReader.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Support/MemDataComparison.h"
#include "Velmor/Views/GUIActions/CObjectTransfer.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/Groups/CObjectsGroup.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"
#include "Velmor/Serialization/IValueSerialize.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::GUIActions::CObjectDataReceiver;
using AppEngine::GUIActions::CObjectFileLoader;

namespace
{

// One object of each kind, and a group of a parameter and a string, as dynamic objects.
struct SExportTargets
{
    // Builds the set from the inside out: the two members are wrapped and added to the group
    // first, and the group is wrapped last. The order of the objects vector is what a target
    // number means: 0 is the real parameter, 1 the string, 2 the curve and 3 the group.
    SExportTargets()
    {
        // The policy goes into the context first, because each object below is created from that
        // context.
        context.persistencyPolicy = &DataModel::CDataModelPersistencyPolicy::GetInstance();
        gain.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "Gain", "dB",
                                                                     "", nullptr, -24.0, 12.0, 0.0));
        member.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Integer, "Mode",
                                                                       "", "", nullptr, 0.0, 3.0, 1.0));
        // These two wrappers stay outside the objects vector, so an input reaches them only
        // through the group.
        members.emplace_back(DataModel::CreateDynamicObject(context, &member, false));
        members.emplace_back(DataModel::CreateDynamicObject(context, &memberTitle, false));
        // The group is handed raw pointers; the members vector keeps the ownership.
        group.AddObject("mode", members[0].get());
        group.AddObject("title", members[1].get());
        objects.emplace_back(DataModel::CreateDynamicObject(context, &gain, false));
        objects.emplace_back(DataModel::CreateDynamicObject(context, &title, false));
        objects.emplace_back(DataModel::CreateDynamicObject(context, &shape, false));
        objects.emplace_back(DataModel::CreateDynamicObject(context, static_cast<DataModel::IObjectsGroup*>(&group), false));
    }
    // The members vector is declared after the group and so is destroyed before it. Disconnecting
    // in the destructor's body, which runs before any field goes, keeps the group from holding
    // pointers to wrappers already gone.
    ~SExportTargets() { group.Disconnect(); }

    DataModel::CDynamicObjectContext context;
    DataModel::Objects::CCaptureParam gain, member;
    DataModel::Objects::CCaptureString title, memberTitle;
    DataModel::Objects::CCaptureCurve shape;
    DataModel::CObjectsGroup group;
    std::vector<std::unique_ptr<Runtime::IDynamicObject>> members;
    std::vector<std::unique_ptr<Runtime::IDynamicObject>> objects;
};

// Takes a snapshot of an object's value as a document, so that two states can be compared later.
// An object that does not offer IValueSerialize gives an empty document.
Serialization::CMemDataObject ValueOf(const Runtime::IDynamicObject& object)
{
    Serialization::CMemDataObject value;
    if (const auto* serializer = Runtime::QueryInterfaceAs<Serialization::IValueSerialize>(object))
    {
        Serialization::CWriteDataStreamAttribute holder(value, "value");
        (void)serializer->SerializeValue(holder);
    }
    return value;
}

// Compares a snapshot taken before a read with the object's value now; an empty difference means
// that they are equal. To be called only when the read reported failure, since a successful one
// may change the value.
void CheckUnchanged(const Serialization::CMemDataObject& before, const Runtime::IDynamicObject& object, const char* what)
{
    const std::string difference = Fuzz::DescribeDifference(before, ValueOf(object));
    if (!difference.empty())
        Fuzz::Fail("ExportFile", (std::string(what) + " failed but changed the object: " + difference).c_str());
}

} // namespace

// The first byte picks the object, the second the applicative type, and what is left is the
// content of both the file and the clipboard. A first byte of 6, for example, gives 6 % 4 = 2, the
// curve.
VELMOR_FUZZ_TARGET(ExportFile)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t target = reader.Byte() % 4;
    static const char* const applicativeTypes[] = {"", "A", "system::text", "B"};
    const std::string applicativeType = applicativeTypes[reader.Byte() % 4];
    const std::string bytes = reader.Rest();

    SExportTargets read;
    Runtime::IDynamicObject& object = *read.objects[target];
    // The snapshot must be taken before the load, as it is the only record of the value that a
    // failed load has to leave.
    const Serialization::CMemDataObject before = ValueOf(object);

    // As a file.
    const Fuzz::CTemporaryFile file("export.xml");
    // A temporary file that cannot be written says nothing about the loader, so the input is
    // dropped, the paste included.
    if (!file.Write(bytes.data(), bytes.size()))
        return 0;
    // The same applicative type is used to load, to save and to load back, so the second file is
    // read under the type it was written with.
    CObjectFileLoader loader(applicativeType, "");
    loader.SetObject(&object);
    const bool loaded = loader.LoadFile(file.GetPath());
    if (!loaded)
        CheckUnchanged(before, object, "a file load");
    else
    {
        const Fuzz::CTemporaryFile saved("export-saved.xml");
        if (!AppEngine::GUIActions::SaveExportFile(object, applicativeType, "", saved.GetPath()))
            Fuzz::Fail("ExportFile", "a loaded value does not save");
        // A second set starts from the initial values, and the same index picks an object of the
        // same kind. Loading back into the first object would hide a value that the file had lost.
        SExportTargets again;
        CObjectFileLoader back(applicativeType, "");
        back.SetObject(again.objects[target].get());
        if (!back.LoadFile(saved.GetPath()))
            Fuzz::Fail("ExportFile", "a saved file does not load");
        const std::string difference = Fuzz::DescribeDifference(ValueOf(object), ValueOf(*again.objects[target]));
        if (!difference.empty())
            Fuzz::Fail("ExportFile", ("loaded back: " + difference).c_str());
    }

    // As pasted text, and as an object clipboard item of the object's kind.
    SExportTargets pasted;
    // The paste gets its own set too, so that the outcome of the file load does not affect it.
    Runtime::IDynamicObject& pastedInto = *pasted.objects[target];
    const Serialization::CMemDataObject pastedBefore = ValueOf(pastedInto);
    System::CMemoryClipboard clipboard;
    // The text is passed as a C string and ends at the first null byte, while the item set below
    // carries its length. Of the five bytes "ab", null, "cd", the text holds two and the item all
    // five.
    GUI::SetClipboardText(clipboard, bytes.c_str());
    Core::CCharString typeName;
    // The item's type name joins the kind of the target object and the applicative type, so it
    // names the object that the receiver is about to fill.
    Serialization::CObjectClipboard::WrapClipboardText(
        (std::string(AppEngine::GUIActions::kObjectDataTypePrefix) + AppEngine::GUIActions::GetObjectKindId(&pastedInto))
            .c_str(),
        applicativeType.c_str(), typeName);
    clipboard.SetData(bytes.data(), static_cast<int>(bytes.size()), typeName.GetString());
    CObjectDataReceiver receiver("", applicativeType);
    receiver.SetObject(&pastedInto);
    (void)receiver.CanLoadData(clipboard);
    // The paste is tried whatever CanLoadData answered. Only a refusal is checked here; a paste
    // that succeeds may leave any value.
    if (!receiver.LoadData(clipboard))
        CheckUnchanged(pastedBefore, pastedInto, "a paste");
    return 0;
}
