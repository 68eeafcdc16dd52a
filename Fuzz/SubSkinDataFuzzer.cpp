// Persistent sub-skin data (what a state or preset carries for a sub-skin: the kind of its source,
// a file path or a whole skin text, and its model state): any XML text is read as such a record;
// what reads is written, read back and written again without a change, and a copy writes the
// same. A record that does not read leaves the value as it was. A skin text that reads is then
// loaded into a sub-skin through its persistent property, as a restored state does, and the
// property's value written again reads back to the same kind and source. Files are never loaded.
#include "Support/FuzzHarness.h"
#include "Support/HandScheduling.h"
#include "Support/MemDataComparison.h"
#include "Support/XmlInput.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/CGUISkinData.h"
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"
#include "Velmor/Views/SkinUI/CSubSkinPersistentData.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <cstring>
#include <memory>
#include <string>

using namespace Velmor;
using AppEngine::CSubSkinPersistentData;

namespace
{

/** Skin texts beyond this are read and written but not built: the Skin harness builds skins. */
constexpr std::size_t kSubSkinFuzzBuildBytes = 16 * 1024;

void LoadSubSkinData(const CSubSkinPersistentData& value)
{
    CoreUtilities::CMemMessageLog log;
    Velmor::Testing::CHandTimer timer;
    Velmor::Testing::CHandQueue invoker;
    AppEngine::CGUISkinData enclosing(&timer, &invoker, nullptr, &log);
    AppEngine::CSkinParser parser(&log);
    const std::unique_ptr<AppEngine::CSkinParser::CPublicState> parserState(parser.CreatePublicState(15));
    {
        AppEngine::CGUISubSkinLightWidget subSkin(enclosing, AppEngine::CSkinUIElementsHandler::CHandlerState{},
                                                  *parserState);
        subSkin.SetShowLoadingReport(false);
        AppEngine::CSubSkinPersistentWrapper wrapper(subSkin);
        wrapper.SetValue(value);
        invoker.RunAll();
        const auto* shown = static_cast<const CSubSkinPersistentData*>(
            wrapper.GetValue().QueryInterface(CSubSkinPersistentData::ClassId));
        if (shown == nullptr)
            Fuzz::Fail("SubSkinData", "the property holds no sub-skin data");
        if (shown->GetKind() != value.GetKind() || std::strcmp(shown->GetSource(), value.GetSource()) != 0)
            Fuzz::Fail("SubSkinData", "the property does not hold the source it was given");
        Serialization::CMemDataObject stored;
        if (!shown->SerializeTo(stored))
            Fuzz::Fail("SubSkinData", "the property's value does not write");
        CSubSkinPersistentData readBack;
        if (!readBack.DeSerializeFrom(stored) || std::strcmp(readBack.GetSource(), value.GetSource()) != 0)
            Fuzz::Fail("SubSkinData", "the property's value does not read back");
        wrapper.Disconnect();
        subSkin.Disconnect();
    }
    enclosing.Unload();
}

} // namespace

VELMOR_FUZZ_TARGET(SubSkinData)
{
    Fuzz::CByteReader reader(data, size);
    Serialization::CMemDataObject input;
    if (!Fuzz::ReadMemDataInput(reader, input))
        return 0;

    CSubSkinPersistentData value;
    value.Set(CSubSkinPersistentData::kFile, "unchanged");
    if (!value.DeSerializeFrom(input))
    {
        if (value.GetKind() != CSubSkinPersistentData::kFile || std::strcmp(value.GetSource(), "unchanged") != 0)
            Fuzz::Fail("SubSkinData", "a refused record changed the value");
        return 0;
    }

    Serialization::CMemDataObject stored;
    if (!value.SerializeTo(stored))
        Fuzz::Fail("SubSkinData", "a value that read does not write");
    CSubSkinPersistentData readBack;
    if (!readBack.DeSerializeFrom(stored))
        Fuzz::Fail("SubSkinData", "a written value does not read back");
    if (readBack.GetKind() != value.GetKind() || std::strcmp(readBack.GetSource(), value.GetSource()) != 0)
        Fuzz::Fail("SubSkinData", "kind or source changed on the way back");
    Serialization::CMemDataObject again;
    if (!readBack.SerializeTo(again))
        Fuzz::Fail("SubSkinData", "a value read back does not write");
    Fuzz::ExpectSameData("SubSkinData", stored, again, "read back:");

    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value.Clone());
    Serialization::CMemDataObject copied;
    if (!copy->SerializeTo(copied))
        Fuzz::Fail("SubSkinData", "a copy does not write");
    Fuzz::ExpectSameData("SubSkinData", stored, copied, "copy:");

    if (value.GetKind() == CSubSkinPersistentData::kInline && std::strlen(value.GetSource()) <= kSubSkinFuzzBuildBytes)
        LoadSubSkinData(value);
    return 0;
}
