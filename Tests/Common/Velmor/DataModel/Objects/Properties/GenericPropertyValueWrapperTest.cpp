/*
 * Checks the property values that hold a function object and share it between clones. Constructing
 * one from a pointer copies the function, Clone shares the copy, and equality means holding the
 * same object. Reading from a document gives the wrapper a different object or none, so clones
 * made earlier keep what they had. The last test creates the values by class id through the
 * factory.
 */
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Velmor/DataModel/Objects/Properties/GenericPropertyValues.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;

TEST(GenericPropertyValueWrapper, ClonesShareTheObjectAndOnlySharersAreEqual)
{
    const Math::CConstantFunction three(3);
    CFunctionPropertyValue value(&three);
    ASSERT_NE(value.GetObject(), nullptr);
    // The wrapper keeps its own copy, which is why a function on the stack may be passed in.
    EXPECT_NE(value.GetObject(), &three);

    std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
    EXPECT_TRUE(clone->IsEqual(value));
    // A request for the function interface is answered by the held object, not by the wrapper, so
    // equal pointers prove the sharing.
    EXPECT_EQ(clone->QueryInterface(Math::IFunction::InterfaceId), value.GetObject());

    // Equality ignores content: both wrappers were made from the same constant, but each has its
    // own copy.
    const CFunctionPropertyValue separate(&three);
    EXPECT_FALSE(separate.IsEqual(value));
    const CEmptyDynamicPropertyValue empty;
    EXPECT_FALSE(empty.IsEqual(value));
    EXPECT_FALSE(value.IsEqual(empty));

    // The object lives while any sharer does.
    const Math::IFunction* shared = value.GetObject();
    {
        // Ending an unrelated wrapper must release its own copy only.
        CFunctionPropertyValue gone(&three);
    }
    // After the reset, value and last still hold the object, so the plain pointer in shared stays
    // valid.
    std::unique_ptr<IDynamicPropertyValue> last(clone->Clone());
    clone.reset();
    EXPECT_EQ(static_cast<const Math::IFunction*>(last->QueryInterface(Math::IFunction::InterfaceId)), shared);
    EXPECT_EQ(shared->Evaluate(0), 3);
}

TEST(GenericPropertyValueWrapper, EmptyWrapperAnswersOnlyForItself)
{
    const CBinaryFunctionPropertyValue value;
    EXPECT_EQ(value.QueryInterface(Math::IBinaryFunction::InterfaceId), nullptr);
    // The class id is answered by the wrapper itself even with nothing held, and a null id gives
    // null.
    EXPECT_EQ(value.QueryInterface(CBinaryFunctionPropertyValue::ClassId), &value);
    EXPECT_EQ(value.QueryInterface(nullptr), nullptr);
    // The id is spelled out here instead of using ClassId, so a changed constant fails the test.
    EXPECT_STREQ(value.GetTypeId(), "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}");
}

TEST(GenericPropertyValueWrapper, StoresAndRestoresTheObject)
{
    // Nothing held round-trips as nothing.
    {
        Serialization::CXmlDataObject document("Preset");
        const CFunctionPropertyValue empty;
        // An empty wrapper still writes an entry: reading it back succeeds, whereas the untouched
        // document in the last block fails.
        ASSERT_TRUE(empty.SerializeTo(document));
        const Math::CConstantFunction one(1);
        CFunctionPropertyValue target(&one);
        EXPECT_TRUE(target.DeSerializeFrom(document));
        EXPECT_EQ(target.GetObject(), nullptr);
    }
    // Another function type replaces the held one.
    {
        Serialization::CXmlDataObject document("Preset");
        const CFunctionPropertyValue square(Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance());
        ASSERT_TRUE(square.SerializeTo(document));
        const Math::CConstantFunction one(1);
        CFunctionPropertyValue target(&one);
        // The clone is taken before the read, so it shows whether reading disturbs the object that
        // was shared until then.
        std::unique_ptr<IDynamicPropertyValue> sharer(target.Clone());
        EXPECT_TRUE(target.DeSerializeFrom(document));
        ASSERT_NE(target.GetObject(), nullptr);
        // The document decides the type: the constant 1 gives way to the square, and 3 yields 9.
        EXPECT_EQ(target.GetObject()->Evaluate(3), 9);
        EXPECT_FALSE(sharer->IsEqual(target)); // the old sharer keeps the old object
        EXPECT_EQ(
            static_cast<const Math::IFunction*>(sharer->QueryInterface(Math::IFunction::InterfaceId))->Evaluate(3), 1);
    }
    // The same type reads into a fresh object, never into the shared one.
    {
        Serialization::CXmlDataObject document("Preset");
        const Math::CConstantBinaryFunction five(5);
        ASSERT_TRUE(CBinaryFunctionPropertyValue(&five).SerializeTo(document));
        const Math::CConstantBinaryFunction two(2);
        CBinaryFunctionPropertyValue target(&two);
        std::unique_ptr<IDynamicPropertyValue> sharer(target.Clone());
        EXPECT_TRUE(target.DeSerializeFrom(document));
        EXPECT_EQ(target.GetObject()->Evaluate(0, 0), 5);
        // Reading the 5 in place would change this clone as well; it must still answer 2.
        EXPECT_EQ(static_cast<const Math::IBinaryFunction*>(sharer->QueryInterface(Math::IBinaryFunction::InterfaceId))
                      ->Evaluate(0, 0),
                  2);
    }
    // A missing entry fails and leaves nothing.
    {
        Serialization::CXmlDataObject document("Preset");
        const Math::CConstantFunction one(1);
        CFunctionPropertyValue target(&one);
        EXPECT_FALSE(target.DeSerializeFrom(document));
        // The constant held before the failed read is dropped too, so a caller can't go on with
        // the old function after a failure.
        EXPECT_EQ(target.GetObject(), nullptr);
    }
}

TEST(GenericPropertyValueWrapper, ValuesAreRegisteredUnderThePropertyValueInterface)
{
    for (const char* classId :
         {CFunctionPropertyValue::ClassId, CBinaryFunctionPropertyValue::ClassId, CEmptyDynamicPropertyValue::ClassId})
    {
        SCOPED_TRACE(classId);
        std::unique_ptr<IDynamicPropertyValue> value(Runtime::CreateTypedObject<IDynamicPropertyValue>(classId));
        // Stops here on null, since the next line calls through the pointer.
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->GetTypeId(), classId);
    }
}
