/*
 * Checks the dynamic objects that CreateDynamicObject builds around model objects: they are asked
 * for an interface by text identifier and answer with a pointer, or null when they lack it. A
 * writable object offers its read and write sides and a serializer for both directions, a const
 * one only reading its value and writing it out. Round trips save through one dynamic object and
 * read through another into a second model object. Small logging classes count constructions and
 * destructions to show who owns what. The last test covers the reverse lookup, from a dynamic
 * object to the identifier of its kind.
 */
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/Events/IValueChangedEventProvider.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/IFileLoader.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInit.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInitFactory.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"
#include "Velmor/Serialization/IValueSerializable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;

namespace
{

template <class I>
I* Query(Runtime::IDynamicObject& object)
{
    // The cast is unchecked: the result is right only when the entry under this identifier was
    // stored as a pointer to exactly I.
    return static_cast<I*>(object.QueryInterface(I::InterfaceId));
}

/** Checks every entry of a writable object's dynamic object against the object itself, and
    that its value goes through the serializer into a copy (same compares the two values). */
template <class CObject, class Same>
void ExpectWritableEntries(CObject& object, CObject& copy, Same same)
{
    using IInfo = std::remove_cvref_t<decltype(object.GetInfo())>;
    using IObject = TICaptureObject<typename CObject::ValueType, IInfo>;
    using IConstObject = TIConstCaptureObject<typename CObject::ValueType, IInfo>;
    const CDynamicObjectContext context;
    const std::unique_ptr<Runtime::IDynamicObject> dynamic(CreateDynamicObject(context, &object, false));
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(dynamic, nullptr);

    // With several base classes the interfaces of one object can lie at different addresses, so
    // each expected pointer is first cast to the very interface asked for.
    EXPECT_EQ(Query<IObject>(*dynamic), static_cast<IObject*>(&object));
    EXPECT_EQ(Query<IConstObject>(*dynamic), static_cast<IConstObject*>(&object));
    EXPECT_EQ(Query<Core::IValueChangedEventProvider>(*dynamic),
              static_cast<Core::IValueChangedEventProvider*>(&object));
    EXPECT_EQ(Query<Core::IConstCapture>(*dynamic), static_cast<Core::IConstCapture*>(&object));
    EXPECT_EQ(Query<Core::ICapture>(*dynamic), static_cast<Core::ICapture*>(&object));
    EXPECT_EQ(Query<const IConstObjectInfo>(*dynamic), &object.GetObjectInfo());
    auto* serializable = Query<Serialization::IValueSerializable>(*dynamic);
    ASSERT_NE(serializable, nullptr);
    // Reading must be answered by the same serializer object, seen through its base class; a
    // second serializer would give another address.
    EXPECT_EQ(Query<Serialization::IValueDeSerialize>(*dynamic),
              static_cast<Serialization::IValueDeSerialize*>(serializable));
    EXPECT_NE(Query<Serialization::IValueSerialize>(*dynamic), nullptr);
    // A writable object is named by its const interface too, so a kind has one type identifier
    // whichever side was wrapped.
    EXPECT_STREQ(GetModelObjectTypeInfo(dynamic.get()), IConstObject::InterfaceId);

    // What the serializer writes, the deserializer of another object reads back.
    Serialization::CMemDataObject stream;
    // The name must match the one used for reading below, which finds the entry by it.
    Serialization::CWriteDataStreamAttribute out(stream, "value");
    ASSERT_TRUE(Query<Serialization::IValueSerialize>(*dynamic)->SerializeValue(out));
    const std::unique_ptr<Runtime::IDynamicObject> copyDynamic(CreateDynamicObject(context, &copy, false));
    // The read goes through a dynamic object around copy, so object stays untouched and the two
    // values can be compared.
    EXPECT_TRUE(Query<Serialization::IValueDeSerialize>(*copyDynamic)
                    ->DeSerializeValue(Serialization::CReadDataStreamAttribute(stream, "value")));
    EXPECT_TRUE(same(copy.GetValue(), object.GetValue()));
}

class CCountedParam final : public CCaptureParam
{
public:
    explicit CCountedParam(int& released) : mReleased(released) {}
    // Raised in the destructor, so the number shows how often the parameter was deleted. The int
    // is held by reference and must outlive the parameter.
    ~CCountedParam() override { ++mReleased; }

private:
    int& mReleased;
};

// Shared by the factory and the initializers it makes, which hold only a reference. The log must
// outlive them, as their destructors still write to it.
struct SInitLog
{
    int made = 0;
    int released = 0;
    std::vector<const IConstCustomPropertyInfo*> connected;
    int valuesSeen = 0;
};

class CLoggingInit final : public ICustomPropertyInit
{
public:
    explicit CLoggingInit(SInitLog& log) : mLog(log) { ++mLog.made; }
    ~CLoggingInit() override { ++mLog.released; }
    void Connect(const IConstCustomPropertyInfo* info) override { mLog.connected.push_back(info); }
    void Disconnect() override {}
    // Counts the values without looking at them; the test needs to know only how many a read hands
    // over.
    void Execute(IDynamicPropertyValue*) override { ++mLog.valuesSeen; }

private:
    SInitLog& mLog;
};

class CLoggingInitFactory final : public ICustomPropertyInitFactory
{
public:
    explicit CLoggingInitFactory(SInitLog& log) : mLog(log) {}
    // Makes a new initializer on each call and keeps no pointer to it, so deleting it is up to the
    // receiver.
    ICustomPropertyInit* CreateInit() override { return new CLoggingInit(mLog); }

private:
    SInitLog& mLog;
};

} // namespace

TEST(CreateDynamicObject, ReadOnlyParameterOffersItsReadSideAndASerializerOnly)
{
    CCaptureParam param;
    const CDynamicObjectContext context;
    // The cast to the const interface chooses the read-only form; passing the parameter's own type
    // gives the writable one, as in the tests below.
    const std::unique_ptr<Runtime::IDynamicObject> dynamic(
        CreateDynamicObject(context, static_cast<IConstCaptureParam*>(&param), false));
    ASSERT_NE(dynamic, nullptr);

    // Writing the identifiers out pins their texts: a query through InterfaceId would silently
    // follow a changed constant.
    EXPECT_EQ(dynamic->QueryInterface("{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"),
              static_cast<IConstCaptureParam*>(&param));
    EXPECT_EQ(dynamic->QueryInterface("{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}"), nullptr);
    EXPECT_NE(dynamic->QueryInterface("{953AB8FA-6848-432F-8E73-D4F694BF659F}"), nullptr);
    // IValueSerializable includes reading back, so a read-only object must not offer it although
    // it can write its value out.
    EXPECT_EQ(dynamic->QueryInterface(Serialization::IValueSerializable::InterfaceId), nullptr);
    EXPECT_EQ(dynamic->QueryInterface(Serialization::IValueDeSerialize::InterfaceId), nullptr);
    EXPECT_EQ(dynamic->QueryInterface(Core::ICapture::InterfaceId), nullptr);
    EXPECT_EQ(Query<const IConstObjectInfo>(*dynamic), &param.GetObjectInfo());
    EXPECT_STREQ(GetModelObjectTypeInfo(dynamic.get()), "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
    // Identifiers are exact texts.
    EXPECT_EQ(dynamic->QueryInterface("{99671d9a-e4f3-4fd8-bccd-6f28e23a6b3f}"), nullptr);

    // A null object gives null rather than an empty dynamic object, even when the call is told to
    // own it.
    EXPECT_EQ(CreateDynamicObject(context, static_cast<IConstCaptureParam*>(nullptr), true), nullptr);
}

TEST(CreateDynamicObject, WritableObjectsOfEveryKindAnswerBothSidesOfTheSameObject)
{
    {
        SCOPED_TRACE("parameter");
        CCaptureParam param;
        CCaptureParam copy;
        // Both get the same maximum before a value is set, so 0.25 meets the same limit when it is
        // written and when it is read back.
        param.GetInfoObject().SetMaxValue(1.0);
        copy.GetInfoObject().SetMaxValue(1.0);
        param.SetValue(0.25);
        ExpectWritableEntries(param, copy, [](double a, double b) { return a == b; });
    }
    {
        SCOPED_TRACE("string");
        CCaptureString text("some text");
        CCaptureString copy;
        // The two objects hold separate texts, so the characters are compared and not the
        // pointers.
        ExpectWritableEntries(text, copy, [](const char* a, const char* b) { return std::strcmp(a, b) == 0; });
    }
    {
        SCOPED_TRACE("curve");
        CCaptureCurve curve;
        curve.SetValue(Math::CConstantFunction(3.0));
        CCaptureCurve copy;
        // The type and the value at one point are enough here, because the source is a constant
        // that gives 3.0 everywhere.
        ExpectWritableEntries(curve, copy, [](const Math::IFunction& a, const Math::IFunction& b) {
            return Runtime::AreIdsEqual(a.GetTypeId(), b.GetTypeId()) && a.Evaluate(1.0) == b.Evaluate(1.0);
        });
    }
    {
        SCOPED_TRACE("surface");
        CCaptureSurface surface;
        surface.SetValue(Math::CConstantBinaryFunction(-2.0));
        CCaptureSurface copy;
        ExpectWritableEntries(surface, copy, [](const Math::IBinaryFunction& a, const Math::IBinaryFunction& b) {
            return Runtime::AreIdsEqual(a.GetTypeId(), b.GetTypeId()) && a.Evaluate(1.0, 2.0) == b.Evaluate(1.0, 2.0);
        });
    }
    {
        SCOPED_TRACE("custom property");
        CCaptureCustomProperty property;
        CCaptureCustomProperty copy;
        ExpectWritableEntries(property, copy, [](const IDynamicPropertyValue& a, const IDynamicPropertyValue& b) {
            return a.IsEqual(b);
        });
    }
}

TEST(CreateDynamicObject, OwnedFlagDecidesWhetherTheObjectIsReleasedOnce)
{
    const CDynamicObjectContext context;
    for (const bool owned : {false, true})
    {
        SCOPED_TRACE(owned);
        int released = 0;
        // Allocated on the heap because in the owned pass the dynamic object deletes it, which a
        // stack object would not survive.
        auto* param = new CCountedParam(released);
        Runtime::IDynamicObject* dynamic = CreateDynamicObject(context, param, owned, 2);
        ASSERT_NE(dynamic, nullptr);
        // When owned, this also deletes param, which must not be touched afterwards. Otherwise
        // released is still 0 and the test deletes param itself, so each pass frees it exactly
        // once.
        delete dynamic;
        EXPECT_EQ(released, owned ? 1 : 0);
        if (!owned)
            delete param;
    }
}

TEST(CreateDynamicObject, WritableCustomPropertyGetsItsInitializerFromTheContext)
{
    // Without a factory the deserializer still reads.
    {
        CCaptureCustomProperty property;
        const CDynamicObjectContext context;
        const std::unique_ptr<Runtime::IDynamicObject> dynamic(CreateDynamicObject(context, &property, false));
        ASSERT_NE(Query<Serialization::IValueDeSerialize>(*dynamic), nullptr);
        EXPECT_NE(Query<IFileLoader>(*dynamic), nullptr);
        Serialization::CMemDataObject empty;
        // The empty stream holds no entry of this name, so the read runs and reports false.
        EXPECT_FALSE(Query<Serialization::IValueDeSerialize>(*dynamic)->DeSerializeValue(
            Serialization::CReadDataStreamAttribute(empty, "value")));
    }

    // With one, the deserializer's initializer is connected to the info, sees each value the read
    // creates, and dies with the dynamic object; the file loader has an initializer of its own.
    SInitLog log;
    CLoggingInitFactory factory(log);
    CDynamicObjectContext context;
    // The context holds a plain pointer, so the factory has to stay alive while the context is
    // used.
    context.propertyInitFactory = &factory;
    CCaptureCustomProperty source;
    CCaptureCustomProperty target;
    Serialization::CMemDataObject stream;
    {
        const std::unique_ptr<Runtime::IDynamicObject> dynamic(CreateDynamicObject(context, &target, false));
        // One initializer is for the deserializer and one for the file loader; both are made when
        // the dynamic object is built, not at the first read.
        EXPECT_EQ(log.made, 2);
        const std::unique_ptr<Runtime::IDynamicObject> sourceDynamic(
            CreateDynamicObject(context, static_cast<IConstCaptureCustomProperty*>(&source), false));
        EXPECT_EQ(log.made, 2); // read-only objects take no initializer
        Serialization::CWriteDataStreamAttribute out(stream, "value");
        ASSERT_TRUE(Query<Serialization::IValueSerialize>(*sourceDynamic)->SerializeValue(out));

        EXPECT_TRUE(Query<Serialization::IValueDeSerialize>(*dynamic)->DeSerializeValue(
            Serialization::CReadDataStreamAttribute(stream, "value")));
        // ASSERT guards the index on the next line. The size is 1 although two initializers exist,
        // so the file loader's has not been connected.
        ASSERT_EQ(log.connected.size(), 1u);
        EXPECT_EQ(log.connected[0], &target.GetInfo());
        EXPECT_EQ(log.valuesSeen, 1);
    }
    // Leaving the block destroyed the dynamic object and with it both initializers, while the log,
    // the factory and the target were declared outside and live on.
    EXPECT_EQ(log.released, 2);
}

TEST(GetModelObjectTypeInfo, AnswersTheFirstKindInOrderAndNullForOthers)
{
    CCaptureParam param;
    CCaptureCurve curve;
    const char* groupId = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";

    Runtime::CDynamicObject group;
    // The lookup goes by identifier alone: the entry behind groupId is really a curve, and the
    // answer is still groupId. Passing false leaves the stack object unowned, so several entries
    // can point to it.
    ASSERT_TRUE(group.AddInterface(new Core::TOwnership<CCaptureCurve>(&curve, false), groupId));
    EXPECT_STREQ(GetModelObjectTypeInfo(&group), groupId);
    ASSERT_TRUE(
        group.AddInterface(new Core::TOwnership<CCaptureCurve>(&curve, false), IConstCaptureCurve::InterfaceId));
    // The curve identifier was added later and still wins, and the parameter then wins over both,
    // so the order depends on the kind and not on the time of adding.
    EXPECT_STREQ(GetModelObjectTypeInfo(&group), IConstCaptureCurve::InterfaceId);
    ASSERT_TRUE(
        group.AddInterface(new Core::TOwnership<CCaptureParam>(&param, false), IConstCaptureParam::InterfaceId));
    EXPECT_STREQ(GetModelObjectTypeInfo(&group), IConstCaptureParam::InterfaceId);

    const Runtime::CDynamicObject other;
    // An object without entries and a null pointer get the same answer, so callers need only one
    // check.
    EXPECT_EQ(GetModelObjectTypeInfo(&other), nullptr);
    EXPECT_EQ(GetModelObjectTypeInfo(nullptr), nullptr);
}
