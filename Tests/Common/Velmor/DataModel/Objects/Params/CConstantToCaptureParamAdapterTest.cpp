/*
 * Exercises an adapter that presents a constant as a capture parameter. Its value is read through
 * the pointer at the moment of the call, a null pointer reads as 0, and the second constructor
 * argument says whether the adapter releases the constant.
 */
#include "Velmor/DataModel/Objects/Params/CConstantToCaptureParamAdapter.h"

#include "Velmor/Math/CConstant.h"

#include <gtest/gtest.h>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;

TEST(CConstantToCaptureParamAdapter, WithoutAConstantReportsZeroAndNoGesture)
{
    CConstantToCaptureParamAdapter adapter(nullptr, false);
    EXPECT_EQ(adapter.GetValue(), 0.0);
    EXPECT_FALSE(adapter.IsCapturing());
    EXPECT_EQ(adapter.GetInfo().GetType(), EParamType::Real);
    // Both getters must lead to one object, hence the comparison of addresses.
    EXPECT_EQ(&adapter.GetObjectInfo(), static_cast<const DataModel::IConstObjectInfo*>(&adapter.GetInfo()));
}

TEST(CConstantToCaptureParamAdapter, ReadsTheConstantAtEveryCall)
{
    Math::CConstant borrowed(1.5);
    CConstantToCaptureParamAdapter adapter(&borrowed, false);
    EXPECT_EQ(adapter.GetValue(), 1.5);
    borrowed.SetValue(-2.0); // no event: the owner raises them
    EXPECT_EQ(adapter.GetValue(), -2.0);

    CConstantToCaptureParamAdapter owning(new Math::CConstant(3.0), true); // released with it
    EXPECT_EQ(owning.GetValue(), 3.0);
}
