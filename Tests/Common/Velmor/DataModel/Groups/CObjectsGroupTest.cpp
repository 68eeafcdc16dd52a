/*
 * Checks a group that presents several named parameters as one object with a single gesture, a
 * shared change event and one saved value. SParam pairs a parameter with the dynamic object that
 * joins the group, and keeps ownership of both. The later tests use the value helpers on single
 * objects: these store metadata beside the value, reset metadata that the stream lacks, and clear
 * values.
 */
#include "Velmor/DataModel/Groups/CObjectsGroup.h"

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/ObjectValues.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"
#include "Velmor/Serialization/IValueDeSerialize.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velmor;
using namespace Velmor::DataModel;
using Objects::CCaptureParam;
using Objects::CParamInfo;
using Objects::EParamType;
using Velmor::DataModel::Testing::CCallback;

namespace
{

// A writable parameter over [0, 10] with a default, and its dynamic object.
struct SParam
{
    explicit SParam(double defaultValue = 1.0, const Runtime::IClonableNamedObjectsFactory* metadata = nullptr)
    {
        // Replaces the parameter's info as a whole, with its range, default and optional metadata.
        // The value is set afterwards so that it starts at the new default.
        param.GetInfoObject().CopyFrom(
            CParamInfo(EParamType::Real, "p", "", "", nullptr, 0.0, 10.0, defaultValue, nullptr, metadata));
        param.SetValue(defaultValue);
    }
    CCaptureParam param;
    // Declared after param, so it is built once param exists and destroyed before it. Passing
    // false leaves param owned by the struct.
    std::unique_ptr<Runtime::IDynamicObject> dynamic{CreateDynamicObject(CDynamicObjectContext{}, &param, false)};
};

Objects::CMTSharedMetadata NotPersistent()
{
    Objects::CMTSharedMetadata metadata;
    // With a default of 0 this entry makes the persistency policy skip the parameter that carries
    // it.
    metadata.AddConstParam("persistent", CParamInfo(EParamType::Boolean, "", "", "", nullptr, 0.0, 1.0, 0.0));
    return metadata;
}

} // namespace

TEST(CObjectsGroup, OneGestureForMembersThatOverlap)
{
    SParam a, b, c; // members outlive the group
    CObjectsGroup group;
    CCallback begins, ends, changes;
    group.GetBeginCaptureEventProvider()->AddListener(begins);
    group.GetEndCaptureEventProvider()->AddListener(ends);
    group.GetValueChangedEventProvider()->AddListener(changes);
    ASSERT_TRUE(group.AddObject("a", a.dynamic.get()));
    ASSERT_TRUE(group.AddObject("b", b.dynamic.get()));
    // A name can be used only once: the second \"a\" is refused, and the first member stays in
    // place.
    EXPECT_FALSE(group.AddObject("a", b.dynamic.get()));
    EXPECT_EQ(group.GetObjects().GetObject("a"), a.dynamic.get());

    a.param.BeginCapture();
    b.param.BeginCapture();
    // b is still capturing, so the group is too. The group ends with its last open member, and
    // these four calls give one begin and one end.
    a.param.EndCapture();
    EXPECT_TRUE(group.IsCapturing());
    b.param.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);

    b.param.SetValue(5.0);
    EXPECT_EQ(changes.count, 1);

    group.BeginCapture(); // reaches both members, one group begin
    EXPECT_TRUE(a.param.IsCapturing());
    EXPECT_TRUE(b.param.IsCapturing());
    EXPECT_EQ(begins.count, 2);
    group.EndCapture();
    EXPECT_EQ(ends.count, 2);

    // A member that joins while capturing begins the group's gesture; leaving ends it.
    c.param.BeginCapture();
    ASSERT_TRUE(group.AddObject("c", c.dynamic.get()));
    EXPECT_EQ(begins.count, 3);
    // c itself is still capturing, but its removal takes away the group's only open gesture. Later
    // changes of c no longer reach the group either.
    group.RemoveObject("c");
    EXPECT_EQ(ends.count, 3);
    c.param.SetValue(4.0);
    EXPECT_EQ(changes.count, 1);
}

TEST(CObjectsGroup, SavesAndRestoresItsMembersAsOneValue)
{
    // Declared before kept, which is given a pointer to it, so it is destroyed later.
    const Objects::CMTSharedMetadata skip = NotPersistent();
    SParam a(1.0), b(2.0), kept(3.0, &skip);
    CObjectsGroup group;
    ASSERT_TRUE(group.AddObject("a", a.dynamic.get()));
    ASSERT_TRUE(group.AddObject("b", b.dynamic.get()));
    ASSERT_TRUE(group.AddObject("kept", kept.dynamic.get()));
    const CDynamicObjectContext context{&CDataModelPersistencyPolicy::GetInstance(), nullptr};
    std::unique_ptr<Runtime::IDynamicObject> dynamic(CreateDynamicObject(context, &group, false));
    ASSERT_NE(Runtime::QueryInterfaceAs<IObjectsGroup>(*dynamic), nullptr);
    EXPECT_STREQ(GetModelObjectTypeInfo(dynamic.get()), IConstObjectsGroup::InterfaceId);

    a.param.SetValue(6.0);
    b.param.SetValue(7.0);
    kept.param.SetValue(8.0);
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(SerializeObjectValue(stream, "group", *dynamic, context.persistencyPolicy));
    double stored = 0.0;
    EXPECT_FALSE(stream.ReadDouble("kept", stored));

    // Overwritten so that 6.0 and 7.0 can come only from the stream. The 9.0 differs from the 8.0
    // held while saving, so a value loaded into kept would show.
    a.param.SetValue(0.0);
    b.param.SetValue(0.0);
    kept.param.SetValue(9.0);
    EXPECT_TRUE(DeSerializeObjectValue(stream, "group", *dynamic, context.persistencyPolicy));
    EXPECT_EQ(a.param.GetValue(), 6.0);
    EXPECT_EQ(b.param.GetValue(), 7.0);
    EXPECT_EQ(kept.param.GetValue(), 9.0); // "persistent" 0: neither saved nor loaded

    // No group object in the stream: every member goes back to its default, and the read fails.
    Serialization::CMemDataObject empty;
    auto* reader = Runtime::QueryInterfaceAs<Serialization::IValueDeSerialize>(*dynamic);
    // A false result does not mean that nothing changed: a goes from 6 to 1 and b from 7 to 2,
    // while kept stays at 9 because the reset skips it as well.
    EXPECT_FALSE(reader->DeSerializeValue(Serialization::CReadDataStreamAttribute(empty, "group")));
    EXPECT_EQ(a.param.GetValue(), 1.0);
    EXPECT_EQ(b.param.GetValue(), 2.0);
    EXPECT_EQ(kept.param.GetValue(), 9.0);
}

TEST(ObjectValues, MetadataGoesFirstAndMissingMetadataResetsItems)
{
    Objects::CMTSharedMetadata metadata;
    metadata.AddLockedParam(false);
    SParam object(1.0, &metadata);
    SParam plain(1.0);
    auto* locked = static_cast<TICaptureObject<double, Objects::IConstParamInfo>*>(
        object.param.GetInfo().GetMetadata()->GetObject("locked", ICaptureParam::InterfaceId, nullptr));
    ASSERT_NE(locked, nullptr);
    // The item handed out by GetObject is the test's to delete. Writes through it still reach the
    // metadata that is saved with the object.
    const std::unique_ptr<ICaptureParam> lockedItem(locked);
    locked->SetValue(1.0);

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(SerializeObjectValue(stream, "x", *object.dynamic, nullptr));
    ASSERT_TRUE(SerializeObjectValue(stream, "y", *plain.dynamic, nullptr));
    // Accepts any content, so the result of ReadObject tells only whether an object of that name
    // is in the stream.
    struct SAny : Serialization::IDeSerialize
    {
        bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
    } probe;
    // Metadata lies next to the value, under the value's name with \".meta\" added.
    EXPECT_TRUE(stream.ReadObject("x.meta", probe));
    EXPECT_FALSE(stream.ReadObject("y.meta", probe)); // no metadata: the value alone

    // Changed after saving, so the 1.0 expected below must come from the stream.
    locked->SetValue(0.0);
    EXPECT_TRUE(DeSerializeObjectValue(stream, "x", *object.dynamic, nullptr));
    EXPECT_EQ(locked->GetValue(), 1.0);

    Serialization::CMemDataObject valueOnly;
    // A stream with a value but no metadata still loads: the parameter becomes 4.0, and the locked
    // item returns to its default instead of keeping 1.0.
    ASSERT_TRUE(valueOnly.WriteDouble("x", 4.0));
    EXPECT_TRUE(DeSerializeObjectValue(valueOnly, "x", *object.dynamic, nullptr));
    EXPECT_EQ(locked->GetValue(), locked->GetInfo().GetDefaultValue());
    EXPECT_EQ(object.param.GetValue(), 4.0);
}

TEST(ObjectValues, ClearingEmptiesStringsAndResetsParameters)
{
    Objects::CCaptureString text("start");
    // This default differs from both \"start\" and empty text, so the result shows that clearing a
    // string ignores its default, while the parameter goes from 9.0 back to its default 2.0.
    text.GetInfoObject().SetDefaultValue("default");
    std::unique_ptr<Runtime::IDynamicObject> dynamicText(CreateDynamicObject(CDynamicObjectContext{}, &text, false));
    SParam param(2.0);
    param.param.SetValue(9.0);
    EXPECT_TRUE(ClearObjectValue(*dynamicText));
    EXPECT_TRUE(ClearObjectValue(*param.dynamic));
    EXPECT_STREQ(text.GetValue(), "");
    EXPECT_EQ(param.param.GetValue(), 2.0);
}
