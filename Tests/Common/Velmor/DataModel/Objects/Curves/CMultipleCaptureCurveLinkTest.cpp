/*
 * Checks a link that combines several source curves into one function and writes it to its
 * targets. The combination is a sum until another operation is set. It is renewed when a source is
 * added, a source changes or the operation is replaced, even if the link is already enabled.
 */
#include "Velmor/DataModel/Objects/Curves/CMultipleCaptureCurveLink.h"

#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Math/TFunctionsOperation.h"

#include <gtest/gtest.h>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CTestCurve;

TEST(CMultipleCaptureCurveLink, TargetsReceiveTheSumOfTheSourceCurves)
{
    CTestCurve f;
    CTestCurve g;
    CTestCurve target;
    f.SetValue(*Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance());
    g.SetValue(Math::CConstantFunction(3.0));
    CMultipleCaptureCurveLink link;
    link.AddTarget(&target);
    link.SetEnabled(true);
    link.AddSource(&f);
    link.AddSource(&g);
    // At x = 2 the identity gives 2 and the constant 3, so the sum is 5. With -1 in place of 3 the
    // sum is 1, and the product is -2.
    EXPECT_EQ(target.GetValue().Evaluate(2.0), 5.0);

    g.SetValue(Math::CConstantFunction(-1.0));
    EXPECT_EQ(target.GetValue().Evaluate(2.0), 1.0);

    link.SetOperation(Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>());
    EXPECT_EQ(target.GetValue().Evaluate(2.0), -2.0);
}

TEST(CMultipleCaptureCurveLink, WithoutSourcesTargetsReceiveAnEmptyAggregate)
{
    CTestCurve target;
    // The target starts with a value of its own to show that an enabled link without sources still
    // overwrites it.
    target.SetValue(Math::CConstantFunction(4.0));
    CMultipleCaptureCurveLink link;
    link.AddTarget(&target);
    link.SetEnabled(true);
    const auto* aggregate = dynamic_cast<const Math::TNFunctionsAggregate<Math::IFunction>*>(&target.GetValue());
    ASSERT_NE(aggregate, nullptr);
    EXPECT_EQ(aggregate->GetCount(), 0);
}
