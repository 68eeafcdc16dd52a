/*
 * Runs one set of checks over three constant classes: a plain constant, a function and a binary
 * function. The shared template covers evaluation, cloning, storing, reading with and without the
 * value, and creation by class id. The separate tests add copying and the rule that the registry
 * needs a class id and its matching interface together.
 */
#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"

#include "Support/CMemoryDataStream.h"
#include "Velmor/Runtime/CObjectsFactory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velmor::Math;
using Velmor::Testing::CMemoryDataStream;

namespace
{
// These overloads give the template one call for three interfaces. The arguments passed to the
// functions are arbitrary, as a constant must ignore them.
double ValueOf(const IConstant& c)
{
    return c.GetValue();
}
double ValueOf(const IFunction& f)
{
    return f.Evaluate(123.0);
}
double ValueOf(const IBinaryFunction& f)
{
    return f.Evaluate(-1.0, 7.0);
}

template <class C, class I>
void ChecksAConstantKind()
{
    C constant(2.5);
    EXPECT_EQ(ValueOf(constant), 2.5);
    EXPECT_STREQ(constant.GetTypeId(), C::ClassId);

    const std::unique_ptr<I> clone(constant.Clone());
    // Changed after cloning, so a clone that still gives 2.5 has its own value.
    constant.SetValue(4.0);
    EXPECT_EQ(ValueOf(*clone), 2.5) << "a clone shares nothing";
    EXPECT_STREQ(clone->GetTypeId(), C::ClassId);

    CMemoryDataStream stream;
    ASSERT_TRUE(constant.SerializeTo(stream));
    C readBack;
    EXPECT_TRUE(readBack.DeSerializeFrom(stream));
    EXPECT_EQ(ValueOf(readBack), 4.0);

    // Absent value: default and failure, or kept and success on a partial stream.
    CMemoryDataStream empty;
    EXPECT_FALSE(readBack.DeSerializeFrom(empty));
    EXPECT_EQ(ValueOf(readBack), 0.0);
    // Differs from the default of 0, so the check below can tell a kept value from a reset one.
    readBack.SetValue(9.0);
    CMemoryDataStream partial(true);
    EXPECT_TRUE(readBack.DeSerializeFrom(partial));
    EXPECT_EQ(ValueOf(readBack), 9.0);

    // The registry makes it for its own interface only, with value 0.
    const std::unique_ptr<I> created(Velmor::Runtime::CreateTypedObject<I>(C::ClassId));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(ValueOf(*created), 0.0);
    EXPECT_STREQ(created->GetTypeId(), C::ClassId);
}
} // namespace

TEST(CConstant, EvaluatesClonesStoresAndIsRegistered)
{
    ChecksAConstantKind<CConstant, IConstant>();
}

TEST(CConstantFunction, EvaluatesClonesStoresAndIsRegistered)
{
    ChecksAConstantKind<CConstantFunction, IFunction>();
    CConstantFunction a(1.0);
    CConstantFunction b(a);
    // Assignment has to copy the value, since the temporary is gone at the end of the line.
    b = CConstantFunction(3.0);
    EXPECT_EQ(a.GetValue(), 1.0);
    EXPECT_EQ(b.GetValue(), 3.0);
}

TEST(CConstantBinaryFunction, EvaluatesClonesStoresAndIsRegistered)
{
    ChecksAConstantKind<CConstantBinaryFunction, IBinaryFunction>();
}

TEST(CConstant, RegistryLooksUpClassAndInterfaceTogether)
{
    // The id is registered, but for another interface, so the result is null and not an object of
    // the wrong kind.
    EXPECT_EQ(Velmor::Runtime::CreateTypedObject<IFunction>(CConstant::ClassId), nullptr);
    EXPECT_EQ(Velmor::Runtime::CreateTypedObject<IConstant>(CConstantFunction::ClassId), nullptr);
    EXPECT_EQ(Velmor::Runtime::CreateTypedObject<IFunction>(CConstantBinaryFunction::ClassId), nullptr);
}
