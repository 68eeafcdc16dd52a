// Built optimised in every build type (see CMakeLists.txt): what is checked here is what the
// optimiser makes of model objects held by value as the last member of another object, as the
// drawers, viewers and test fixtures hold them.

#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;

namespace
{

template <class TObject>
struct SLastMember
{
    TObject object;
};

struct SSurfaceAfterOthers
{
    int before = 0;
    CCaptureSurface object;
};

TEST(CaptureObjectMembers, AnObjectThatEndsAnotherReadsAndWritesThroughItsHooks)
{
    SLastMember<CCaptureSurface> surface;
    surface.object.SetValue(Math::CConstantBinaryFunction(0.75));
    EXPECT_EQ(surface.object.GetValue().Evaluate(0.2, 0.4), 0.75);

    SSurfaceAfterOthers after;
    after.object.SetValue(Math::CConstantBinaryFunction(-0.5));
    EXPECT_EQ(after.object.GetValue().Evaluate(0.0, 1.0), -0.5);

    SLastMember<CCaptureCurve> curve;
    curve.object.SetValue(Math::CConstantFunction(0.25));
    EXPECT_EQ(curve.object.GetValue().Evaluate(0.3), 0.25);

    SLastMember<CCaptureString> text;
    text.object.SetValue("Drive");
    EXPECT_EQ(std::string(text.object.GetValue()), "Drive");
}

} // namespace
