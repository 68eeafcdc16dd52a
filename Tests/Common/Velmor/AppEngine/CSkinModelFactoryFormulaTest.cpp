/*
 * Tests how the factory builds computed objects from a model file: parameters, curves and surfaces
 * that evaluate a formula, and parameters that read a curve or surface at the position given by
 * other parameters. A test loads a MODEL text, finds the objects by id, and often changes a source
 * parameter to see that the dependent values follow at once, with listeners counting the
 * notifications. Many loads are expected to return false, because one bad element is logged as an
 * error while the other objects are still created and can be checked.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"

#include "ModelFileFixture.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor;
using AppEngine::CSkinModel;
using AppEngine::Testing::FormatLog;
using ModelFactoryTest = AppEngine::Testing::CModelFactoryTest;

namespace
{

// Finds computed parameters too, which offer only the read-only interface. Param looks for the
// writable one and gives null for them.
DataModel::IConstCaptureParam* ConstParam(CSkinModel& model, const char* id)
{
    return AppEngine::FindAppObject<DataModel::IConstCaptureParam>(model.GetObjects(), id, false);
}

TEST_F(ModelFactoryTest, FormulaParametersFollowTheirVariables)
{
    // f stands before a in the file, so its variable has to be bound whatever the order of the
    // elements.
    ASSERT_TRUE(LoadAll("<MODEL><FORMULA_PARAM id='f' formula='2*a' max='1'/><PARAM id='a' max='9'/>"
                        "<FORMULA_PARAM id='k' formula='5' max='1'/></MODEL>"))
        << FormatLog(log);
    auto* f = ConstParam(model, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Param("f"), nullptr); // read-only
    int changes = 0;
    Testing::CFunctionCommand count([&] { ++changes; });
    f->GetValueChangedEventProvider()->AddListener(&count);
    Param("a")->SetValue(0.25);
    EXPECT_EQ(f->GetValue(), 0.5);
    Param("a")->SetValue(3);
    EXPECT_EQ(f->GetValue(), 6); // not clamped to its own range
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ConstParam(model, "k")->GetValue(), 5);
    // The command refers to locals of this test, while the model belongs to the fixture, so it has
    // to be removed before they go out of scope.
    f->GetValueChangedEventProvider()->PurgeListener(&count);
}

TEST_F(ModelFactoryTest, FormulaVariablesUnboundAndCaptured)
{
    // The unknown name makes the load report failure, yet f is created and follows the variables
    // that were found. With a and b at 0 its value is 0 + 0 + 0 + 1.
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='a' max='9'/><PARAM id='b' max='9'/>"
                         "<FORMULA_PARAM id='f' formula='a+b+missing+1'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:missing: Unknown identifier (object does not exist)."), std::string::npos)
        << FormatLog(log);
    auto* f = ConstParam(model, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetValue(), 1); // the unbound name reads 0
    int begins = 0, ends = 0;
    Testing::CFunctionCommand onBegin([&] { ++begins; });
    Testing::CFunctionCommand onEnd([&] { ++ends; });
    f->GetBeginCaptureEventProvider()->AddListener(&onBegin);
    f->GetEndCaptureEventProvider()->AddListener(&onEnd);
    // The captures of all variables are merged into one: f begins with the first captured variable
    // and ends only when the last one is released. Capturing b sends no second begin, and
    // releasing a sends no end while b is still held.
    Param("a")->BeginCapture();
    Param("b")->BeginCapture();
    Param("a")->EndCapture();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 0);
    Param("b")->EndCapture();
    EXPECT_EQ(ends, 1);
    f->GetBeginCaptureEventProvider()->PurgeListener(&onBegin);
    f->GetEndCaptureEventProvider()->PurgeListener(&onEnd);
}

TEST_F(ModelFactoryTest, FormulaObjectsNeverUseThemselves)
{
    struct Case
    {
        const char* formulas;
        const char* message;
        // The value expected of f once a was set to 2. In the first case f reads 0 in place of
        // itself, which gives 0 + 1 = 1.
        double f;
    };
    // The binding that closes the loop is refused; in the chain it is h's use of f, so f reads 0
    // there: h = 0, g = h + a = 2, f = g + 1 = 3.
    const Case cases[] = {
        {"<FORMULA_PARAM id='f' formula='f+1'/>", "E:f: a formula cannot use itself, the variable stays unbound.", 1},
        {"<FORMULA_PARAM id='f' formula='g+1'/><FORMULA_PARAM id='g' formula='h+a'/>"
         "<FORMULA_PARAM id='h' formula='f*2'/>",
         "E:f: a formula cannot use itself, the variable stays unbound.", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.formulas);
        model.Clear();
        log.Clear();
        EXPECT_FALSE(LoadAll(std::string("<MODEL><PARAM id='a' max='9'/>") + c.formulas + "</MODEL>"));
        EXPECT_NE(FormatLog(log).find(c.message), std::string::npos) << FormatLog(log);
        Param("a")->SetValue(2); // a change travels once through the chain and stops
        EXPECT_EQ(ConstParam(model, "f")->GetValue(), c.f);
    }
}

TEST_F(ModelFactoryTest, FormulaErrorsComeBeforeTheRequiredCheck)
{
    // Nothing requires this parameter, so a restricted load would leave it out. Its formula is
    // parsed before that decision, so the error is reported all the same.
    EXPECT_FALSE(LoadRestricted("<MODEL><FORMULA_PARAM id='loose' formula='2*'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:loose: cannot create object (invalid formula)"), std::string::npos)
        << FormatLog(log);
    log.Clear();
    EXPECT_FALSE(LoadAll("<MODEL><FORMULA_PARAM formula='1'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create param, id field is empty."), std::string::npos) << FormatLog(log);
}

TEST_F(ModelFactoryTest, FormulaCurvesAndSurfaces)
{
    // The load fails because of the names that stay unbound, but every curve and surface is still
    // created. Inside a formula the object's own variable hides a parameter of the same name: c
    // uses x as its variable, while t declares u instead and therefore reads the parameter x.
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='a' max='9' default='3'/><PARAM id='x' max='9' default='5'/>"
                         "<FORMULA_CURVE id='c' formula='a*x' x_max='10' y_min='-1' y_name='Gain'/>"
                         "<FORMULA_CURVE id='t' variable='u' formula='u+x'/>"
                         "<FORMULA_CURVE id='g' formula='missing(x)+1'/>"
                         "<FORMULA_CURVE id='self' formula='self(x)+1'/>"
                         "<FORMULA_SURFACE id='s' formula='x*y+a' z_max='4'/>"
                         "<FORMULA_SURFACE id='avg' formula='nothing(x, y)'/>"
                         "<FORMULA_CURVE id='nested' formula='c(x)*2'/></MODEL>"));
    const std::string text = FormatLog(log);
    EXPECT_NE(text.find("E:self: a formula cannot use itself, the variable stays unbound."), std::string::npos)
        << text;
    auto curve = [&](const char* id) {
        return AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(model.GetObjects(), id, false);
    };
    auto surface = [&](const char* id) {
        return AppEngine::FindAppObject<DataModel::IConstCaptureSurface>(model.GetObjects(), id, false);
    };
    ASSERT_NE(curve("c"), nullptr);
    // The parameter a is 3 and x is the evaluated position, so 3 * 2 = 6. With the parameter x,
    // which is 5, it would be 15.
    EXPECT_EQ(curve("c")->GetValue().Evaluate(2), 6);
    EXPECT_EQ(curve("c")->GetInfo().GetXInfo().GetMaxValue(), 10);
    EXPECT_EQ(curve("c")->GetInfo().GetYInfo().GetMinValue(), -1);
    EXPECT_STREQ(curve("c")->GetInfo().GetYInfo().GetName(), "Gain");
    EXPECT_EQ(curve("t")->GetValue().Evaluate(1), 6);      // x is the parameter x here
    EXPECT_EQ(curve("g")->GetValue().Evaluate(2), 3);      // an unbound curve is the identity
    EXPECT_EQ(curve("self")->GetValue().Evaluate(2), 3);   // refused: keeps the identity
    // The surface uses both positions and the parameter a: 2 * 3 + 3 = 9.
    EXPECT_EQ(surface("s")->GetValue().Evaluate(2, 3), 9);
    EXPECT_EQ(surface("s")->GetInfo().GetZInfo().GetMaxValue(), 4);
    EXPECT_EQ(surface("avg")->GetValue().Evaluate(2, 4), 3); // an unbound surface is the average
    // A formula can call another curve by its id: c(2) is 6, doubled to 12. Once a is 4 below,
    // c(2) is 8 and the result is 16.
    EXPECT_EQ(curve("nested")->GetValue().Evaluate(2), 12);

    int changes = 0;
    Testing::CFunctionCommand count([&] { ++changes; });
    curve("nested")->GetValueChangedEventProvider()->AddListener(&count);
    Param("a")->SetValue(4); // a → c → nested, one notification each step
    EXPECT_EQ(curve("nested")->GetValue().Evaluate(2), 16);
    EXPECT_EQ(changes, 1);
    curve("nested")->GetValueChangedEventProvider()->PurgeListener(&count);
}

// Each axis maps positions over the range read for it, as a graph of the curve or surface needs.
TEST_F(ModelFactoryTest, FormulaAxesMapPositionsOverTheirRange)
{
    ASSERT_TRUE(LoadAll("<MODEL><FORMULA_CURVE id='c' formula='x' x_min='-1' x_max='3' y_min='2' y_max='4'/>"
                        "<FORMULA_SURFACE id='s' formula='x' z_min='10' z_max='20'/></MODEL>"))
        << FormatLog(log);
    auto* curve = AppEngine::FindAppObject<DataModel::IConstCaptureCurve>(model.GetObjects(), "c", false);
    auto* surface = AppEngine::FindAppObject<DataModel::IConstCaptureSurface>(model.GetObjects(), "s", false);
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(surface, nullptr);
    // The mapping is linear between the minimum and maximum of the axis. The middle of -1 to 3 is
    // 1, the value 3 lies halfway between 2 and 4, and a quarter of the way from 10 to 20 is 12.5.
    EXPECT_DOUBLE_EQ(curve->GetInfo().GetXInfo().GetPositionMapper()->PositionToValue(0.5), 1.0);
    EXPECT_DOUBLE_EQ(curve->GetInfo().GetYInfo().GetPositionMapper()->ValueToPosition(3.0), 0.5);
    EXPECT_DOUBLE_EQ(surface->GetInfo().GetZInfo().GetPositionMapper()->PositionToValue(0.25), 12.5);
}

TEST_F(ModelFactoryTest, CurvesAndSurfacesStartAsTheirLastAxisDefault)
{
    // A curve starts as the constant given by y_default and a surface as the one given by
    // z_default, whatever the position. The curve without an id is the element that logs the error
    // checked below.
    EXPECT_FALSE(LoadAll("<MODEL><CURVE id='plain'/><CURVE id='half' name='Half' y_max='1' y_default='0.5' x_max='10'"
                         " persistent='true'/><SURFACE id='s' z_default='2' z_max='3'/><CURVE/>"
                         "<SURFACE id='s' persistent='true'/></MODEL>"));
    const std::string text = FormatLog(log);
    EXPECT_NE(text.find("E:Cannot create curve, id field is empty."), std::string::npos) << text;
    auto curve = [&](const char* id) {
        return AppEngine::FindAppObject<DataModel::ICaptureCurve>(model.GetObjects(), id, false);
    };
    auto* surface = AppEngine::FindAppObject<DataModel::ICaptureSurface>(model.GetObjects(), "s", false);
    ASSERT_NE(curve("plain"), nullptr);
    // Without a y_default the constant is 0.
    EXPECT_EQ(curve("plain")->GetValue().Evaluate(3), 0);
    EXPECT_EQ(curve("plain")->GetInfo().GetXInfo().GetMaxValue(), 0);
    EXPECT_EQ(curve("half")->GetValue().Evaluate(3), 0.5);
    EXPECT_EQ(curve("half")->GetInfo().GetDefaultFunction()->Evaluate(7), 0.5);
    EXPECT_EQ(curve("half")->GetInfo().GetXInfo().GetMaxValue(), 10);
    EXPECT_STREQ(curve("half")->GetInfo().GetName(), "Half");
    EXPECT_NE(model.GetPersistentObjects().GetObject("half"), nullptr);
    ASSERT_NE(surface, nullptr);
    // The second element with the id s gives no z_default, so the value 2 shows that the first
    // surface stays in place and is not replaced.
    EXPECT_EQ(surface->GetValue().Evaluate(-1, 5), 2);
    EXPECT_NE(model.GetPersistentObjects().GetObject("s"), nullptr); // the duplicate still names the id
}

TEST_F(ModelFactoryTest, ValueAtPositionParameters)
{
    // The load fails because half names no y parameter, but that parameter is still created. The
    // others combine their sources: v evaluates c at the value of x, and w evaluates s at x and y.
    EXPECT_FALSE(LoadAll("<MODEL><PARAM id='x' max='1' default='0.25'/><PARAM id='y' max='1'/>"
                         "<FORMULA_CURVE id='c' formula='2*x' y_max='2' y_name='Gain'/>"
                         "<FORMULA_SURFACE id='s' formula='x+10*y'/>"
                         "<CURVE_VALUE_PARAM id='v' curve_id='c' x_param_id='x'/>"
                         "<SURFACE_VALUE_PARAM id='w' surface_id='s' x_param_id='x' y_param_id='y'/>"
                         "<SURFACE_VALUE_PARAM id='half' surface_id='s' x_param_id='x'/></MODEL>"));
    EXPECT_NE(FormatLog(log).find("E:Cannot create surface, an id field is missing."), std::string::npos)
        << FormatLog(log);
    auto* v = ConstParam(model, "v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Param("v"), nullptr); // read-only
    // The curve is read at the default of x: 2 * 0.25 = 0.5.
    EXPECT_EQ(v->GetValue(), 0.5);
    // The range and the name come from the curve's y axis, as the element of v gives neither.
    EXPECT_EQ(v->GetInfo().GetMaxValue(), 2);
    EXPECT_STREQ(v->GetInfo().GetName(), "Gain");
    int changes = 0;
    Testing::CFunctionCommand count([&] { ++changes; });
    v->GetValueChangedEventProvider()->AddListener(&count);
    Param("x")->SetValue(0.5);
    EXPECT_EQ(v->GetValue(), 1);
    EXPECT_EQ(changes, 1);
    v->GetValueChangedEventProvider()->PurgeListener(&count);
    Param("y")->SetValue(0.5);
    // Both positions are now 0.5, so the surface gives 0.5 + 10 * 0.5 = 5.5.
    EXPECT_EQ(ConstParam(model, "w")->GetValue(), 5.5);
    EXPECT_EQ(ConstParam(model, "half")->GetValue(), 0); // no y parameter: its default
}

TEST_F(ModelFactoryTest, AValueParameterNobodyNamesIsNotCreated)
{
    // Leaving out an object that nothing requires is no error, so the load still succeeds.
    EXPECT_TRUE(LoadRestricted("<MODEL><CURVE id='c'/><PARAM id='x'/>"
                               "<CURVE_VALUE_PARAM id='v' curve_id='c' x_param_id='x'/></MODEL>"))
        << FormatLog(log);
    EXPECT_FALSE(Has("v"));
    EXPECT_TRUE(Has("c")); // its sources are required by the pre-parse all the same
}

} // namespace
