// A skin's canvas script is an entry into scripts like any other: a draw that outlasts the time
// budget is stopped, and that script is not run again until the skin loads again, so an endless
// render script costs the editor one budget, not one per redraw.
#include "../SkinScriptingTestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

// Counts how often a canvas script runs by letting it increment a parameter of its own skin, once
// with an endless loop after the increment and once without. The guard shortens the engine's
// static default time budget while the test runs, so a stopped script costs about a second. Each
// case gets a fresh host, loads the skin, creates the view, redraws three times and then reads the
// parameter.
struct SShortTimeBudget
{
    SShortTimeBudget() { AngelScriptEngine::CASEngine::SetDefaultTimeBudget(std::chrono::seconds(1)); }
    ~SShortTimeBudget() { AngelScriptEngine::CASEngine::SetDefaultTimeBudget(AngelScriptEngine::CASEngine::kDefaultTimeBudget); }
};

} // namespace

TEST(SkinScriptLimits, ACanvasScriptThatTimedOutIsNotRunAgainUntilTheSkinLoadsAgain)
{
    SScripting scripting;
    SShortTimeBudget budget;
    // The finite case is the control: without it, a canvas that simply never redraws could also
    // leave the count at 1.
    for (const bool endless : {true, false})
    {
        SCOPED_TRACE(endless);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        // The increment stands before the loop, so a run that is cut off still counts. The maximum
        // of 1000 keeps the range from capping the count.
        const std::string skin = std::string("<SKIN width='40' height='40'><PARAM id='pad.draws' max='1000'/>"
                                             "<CANVAS id='pad' width='40' height='40' requires='pad.draws;pad.Invalidate'"
                                             " render_script='this.draws += 1;") +
                                 (endless ? " while (true) {}" : "") + "'/></SKIN>";
        ASSERT_TRUE(widget.LoadSkin(host.Write(skin, "canvas.xml").c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        auto* invalidate = FindAppObject<DataModel::Objects::IConstAction>(widget.GetSkinData().GetSkinModel().GetObjects(),
                                                                           "pad.Invalidate", false);
        ASSERT_NE(invalidate, nullptr);
        for (int draw = 0; draw < 3; ++draw)
        {
            invalidate->Execute();
            adapter.Redraw();
        }
        auto* draws = FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), "pad.draws", false);
        ASSERT_NE(draws, nullptr);
        // Three rounds would give 3 if the stopped script ran again. The finite case takes a lower
        // bound, which tolerates extra draws.
        if (endless)
            EXPECT_EQ(draws->GetValue(), 1.0) << "stopped after its first draw";
        else
            EXPECT_GE(draws->GetValue(), 3.0);
        widget.DestroyView();
        widget.UnloadSkin();
    }
}

} // namespace Velmor::AppEngine::Testing
