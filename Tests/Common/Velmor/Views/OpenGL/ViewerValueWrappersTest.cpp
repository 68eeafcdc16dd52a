/*
 * Checks the wrappers that present a view's viewpoint, its driver texts and a 3D object's settings
 * as model parameters and strings. A wrapper is made by name, and a name that is not supported
 * gives null. It holds no value of its own: writes go through to the wrapped view or object, reads
 * come back from there, and changes or gestures that start on the view are heard through the
 * wrapper's events.
 */
#include "Common/Velmor/Views/OpenGL/GLTestSupport.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"
#include "Velmor/Views/OpenGL/ViewerValueWrappers.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::GUI::OpenGL
{
namespace
{

TEST(ViewerValues, ViewpointObjectsHaveTheirRangesAndTheViewsEvents)
{
    COpenGLWidget view;
    view.SetTz(-2.0f);
    struct SRow
    {
        const char* name;
        double min;
        double max;
        // Expected as the default too: the parameter takes its default from the view when it is
        // created, so tz has -2 after the SetTz(-2) above.
        double current;
    };
    const SRow rows[] = {{"x_ratio", 0, 1, 1},         {"y_ratio", 0, 1, 1},         {"z_ratio", 0, 1, 1},
                         {"transform.rx", -180, 180, 0}, {"transform.ry", -180, 180, 0}, {"transform.rz", -180, 180, 0},
                         {"transform.tx", -10, 10, 0},   {"transform.ty", -10, 10, 0},   {"transform.tz", -20, 0, -2}};
    for (const SRow& row : rows)
    {
        const std::string id = std::string("view.") + row.name;
        auto param = CreateViewpointParam(view, row.name, id.c_str());
        ASSERT_NE(param, nullptr) << row.name;
        EXPECT_STREQ(param->GetInfo().GetName(), id.c_str());
        EXPECT_EQ(param->GetInfo().GetMinValue(), row.min) << row.name;
        EXPECT_EQ(param->GetInfo().GetMaxValue(), row.max) << row.name;
        EXPECT_EQ(param->GetInfo().GetDefaultValue(), row.current) << row.name;
        EXPECT_EQ(param->GetValue(), row.current) << row.name;
    }
    EXPECT_EQ(CreateViewpointParam(view, "transform.sx", "view.transform.sx"), nullptr);

    // A rotation written through the model reaches the view; one the view makes is heard.
    auto rx = CreateViewpointParam(view, "transform.rx", "view.transform.rx");
    Testing::CCountCommand heard;
    rx->GetValueChangedEventProvider()->AddListener(heard);
    rx->SetValue(45.0);
    EXPECT_NEAR(view.GetRx(), 45.0f, 1e-4);
    EXPECT_EQ(heard.count, 1);
    // The reset turns rx from 45 back to 0 inside the view, so the listener hears a change that no
    // SetValue on the parameter caused.
    view.ResetViewpoint();
    EXPECT_EQ(heard.count, 2);
    EXPECT_EQ(rx->GetValue(), 0.0);
}

TEST(ViewerValues, TransformObjectsReportTheTrackballsCapture)
{
    COpenGLWidget view;
    auto tz = CreateViewpointParam(view, "transform.tz", "view.transform.tz");
    auto ratio = CreateViewpointParam(view, "x_ratio", "view.x_ratio");
    Testing::CCountCommand begins, ends;
    tz->GetBeginCaptureEventProvider()->AddListener(begins);
    tz->GetEndCaptureEventProvider()->AddListener(ends);
    Testing::CMouseTestEvent press(Core::C2DPoint(10, 10));
    // A press on the view opens the trackball's capture, which the transform parameters share; the
    // release below closes it, giving one begin and one end.
    view.GetMouseTarget()->OnLeftButtonDown(press);
    EXPECT_TRUE(tz->IsCapturing());
    EXPECT_FALSE(ratio->IsCapturing()) << "the ratios have a capture of their own";
    view.GetMouseTarget()->OnLeftButtonUp(press);
    EXPECT_FALSE(tz->IsCapturing());
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    tz->BeginCapture();
    EXPECT_TRUE(view.GetCapture()->IsCapturing()) << "a model-side gesture acts on the trackball's capture";
    tz->EndCapture();
}

TEST(ViewerValues, DriverTextsAreEmptyUntilTheContextExists)
{
    CGUI3DObjectViewer viewer(new C3DCompositeObject);
    // Both strings are made before there is a context and are read again after rendering, so
    // GetValue has to follow the viewer and not keep the text found at creation.
    auto vendor = CreateDriverTextString(viewer, "vendor", "view.vendor");
    auto version = CreateDriverTextString(viewer, "version", "view.version");
    EXPECT_EQ(CreateDriverTextString(viewer, "extensions", "view.extensions"), nullptr);
    EXPECT_STREQ(vendor->GetValue(), "");
    viewer.SetSize(Core::C2DSize(8, 8));
    // The first rendered frame brings up the context, after which the driver texts can be read.
    ASSERT_TRUE(viewer.RenderFrame());
    EXPECT_STREQ(vendor->GetValue(), viewer.GetVendor());
    EXPECT_NE(std::string(version->GetValue()), "");
}

TEST(ViewerValues, ObjectOpacityAndVisibility)
{
    C3DCompositeObject object;
    // Set before the wrapper is made, because the value at that moment becomes the parameter's
    // default.
    object.SetOpacity(0.5f);
    auto opacity = Create3DObjectParam(object, "opacity", "cube.opacity");
    auto visible = Create3DObjectParam(object, "visible", "cube.visible");
    EXPECT_EQ(Create3DObjectParam(object, "colour", "cube.colour"), nullptr);
    EXPECT_EQ(opacity->GetInfo().GetDefaultValue(), 0.5);
    opacity->SetValue(1.5);
    EXPECT_EQ(object.GetOpacity(), 1.0f) << "the object clamps";
    // The parameter reads back what the object kept, 1.0, and not the 1.5 that was written.
    EXPECT_EQ(opacity->GetValue(), 1.0);
    visible->SetValue(0.0);
    EXPECT_FALSE(object.IsVisible());
    char* text = nullptr;
    // Stores newly allocated text in the pointer, which the caller has to release with delete[].
    visible->GetInfo().GetValueToText()->ValueToText(text, visible->GetValue());
    EXPECT_STREQ(text, "false");
    delete[] text;
}

} // namespace
} // namespace Velmor::GUI::OpenGL
