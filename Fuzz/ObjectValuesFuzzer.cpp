// Values of model objects and the contents of objects groups (members of saved states and
// presets): any XML text is read into a group of a parameter, a string, a curve and a nested
// group, complete or partial; what reads is written, read into a second such group and written
// again without a change.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/XmlInput.h"
#include "Support/MemDataComparison.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/Groups/CObjectsGroup.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Groups/ObjectsGroupContentSerializers.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <memory>
#include <string>
#include <vector>

using namespace Velmor;

namespace
{

// The objects whose values the input fills.
struct SObjects
{
    // Builds a fixed tree: gain, title, shape and nested sit in group under "gain", "title",
    // "shape" and "nested", and inner sits in nested under "mode". Each run makes two of these, so
    // names and parameter settings must not vary between instances, or the two writes could differ
    // for reasons other than the stored values.
    SObjects()
    {
        gain.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "Gain", "dB",
                                                                     "", nullptr, -24.0, 12.0, 0.0));
        inner.GetInfoObject().CopyFrom(DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Integer, "Mode",
                                                                      "", "", nullptr, 0.0, 3.0, 1.0));
        const DataModel::CDynamicObjectContext context;
        // Fills nested before it is itself added to group below, so the outer group receives it
        // with its member in place.
        Add(nested, "mode", DataModel::CreateDynamicObject(context, &inner, false));
        Add(group, "gain", DataModel::CreateDynamicObject(context, &gain, false));
        Add(group, "title", DataModel::CreateDynamicObject(context, &title, false));
        Add(group, "shape", DataModel::CreateDynamicObject(context, &shape, false));
        Add(group, "nested", DataModel::CreateDynamicObject(context, &nested, false));
    }
    // Groups borrow their members.
    void Add(DataModel::CObjectsGroup& to, const char* name, Runtime::IDynamicObject* member)
    {
        // The unique_ptr takes the new object first and the group then gets the same raw pointer,
        // so members must keep it for as long as the group may use it.
        members.emplace_back(member);
        to.AddObject(name, member);
    }
    ~SObjects()
    {
        // Runs while every field is still alive, since a destructor's body comes before the
        // destruction of its members. The outer group is disconnected before the one inside it.
        group.Disconnect();
        nested.Disconnect();
    }

    DataModel::Objects::CCaptureParam gain, inner;
    DataModel::Objects::CCaptureString title;
    DataModel::Objects::CCaptureCurve shape;
    DataModel::CObjectsGroup nested;
    DataModel::CObjectsGroup group;
    // Declared last and so destroyed first: the dynamic objects go before the groups and the
    // values they were created from. Moving this field up would let them outlive those.
    std::vector<std::unique_ptr<Runtime::IDynamicObject>> members;
};

// Shared by both reads and both writes, so that the same rules apply on each side of the
// comparison.
const DataModel::IDataModelPersistencyPolicy* Policy()
{
    return &DataModel::CDataModelPersistencyPolicy::GetInstance();
}

} // namespace

VELMOR_FUZZ_TARGET(ObjectValues)
{
    Fuzz::CByteReader reader(data, size);
    Serialization::CMemDataObject input;
    if (!Fuzz::ReadMemDataInput(reader, input))
        return 0;

    SObjects read;
    DataModel::CObjectsGroupContentDeSerializer reading(read.group, Policy());
    if (!reading.DeSerializeFrom(input))
        return 0;

    Serialization::CMemDataObject stored;
    // Values that read but do not write end the run quietly; only what was written has to survive
    // the steps below.
    if (!DataModel::CObjectsGroupContentSerializer(read.group, Policy()).SerializeTo(stored))
        return 0;
    // A fresh tree, so nothing left from the first read can hide a value that stored fails to
    // carry.
    SObjects again;
    DataModel::CObjectsGroupContentDeSerializer readingBack(again.group, Policy());
    if (!readingBack.DeSerializeFrom(stored))
        Fuzz::Fail("ObjectValues", "written values do not read back");
    // The write's result is dropped because the comparison below judges what it produced.
    Serialization::CMemDataObject storedAgain;
    (void)DataModel::CObjectsGroupContentSerializer(again.group, Policy()).SerializeTo(storedAgain);
    // Compares the two writes, not the input with a write: the input may be partial, while stored
    // is already in the form the serializer gives. An empty text means no difference.
    const std::string difference = Fuzz::DescribeDifference(stored, storedAgain);
    if (!difference.empty())
        Fuzz::Fail("ObjectValues", ("read back: " + difference).c_str());
    return 0;
}
