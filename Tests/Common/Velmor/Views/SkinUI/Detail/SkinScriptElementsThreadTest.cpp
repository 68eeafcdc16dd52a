/*
 * Checks a canvas script that reads a parameter while another thread keeps changing it. The writer
 * touches only the source model's parameter; changes travel through proxies and guiInvoker's
 * queue, and the main thread empties the queue, invalidates and redraws. After the writer has been
 * joined, one more pass brings the skin up to the last value written, which is then compared.
 */
#include "../SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ModelLoading.h"
#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Velmor::AppEngine::Testing
{
namespace
{

// A canvas's render script reads a parameter of the processing side, which another thread keeps
// changing: the changes reach the skin through its invoker, and the script only ever runs, and
// reads them, on the main thread.
TEST(SkinScriptThreads, ACanvasScriptReadsProcessingChangesOnTheMainThreadOnly)
{
    ScriptLibraries::InstallScriptLibraries();
    AppEngineAngelScript::CASAppScriptEngineFactory factory;
    // The engine factory is shared by the whole process, so the previous one is kept and put back
    // at the end, before the local factory is destroyed.
    IAppScriptEngineFactory* previous = GetProcessScriptEngineFactory();
    SetProcessScriptEngineFactory(&factory);

    Velmor::Testing::CManualTimerProvider sourceTimer;
    Velmor::Testing::CQueuedInvoker sourceInvoker;
    CSkinModel source{&sourceTimer, &sourceInvoker, nullptr, nullptr};
    auto* gain = new DataModel::Objects::CCaptureParam();
    gain->GetInfoObject().SetMaxValue(1000);
    ASSERT_TRUE(source.AddCaptureParam("gain", gain, nullptr, true));
    ASSERT_TRUE(source.AddExposedObject("gain", source.GetObjects().GetObject("gain")));
    source.SetName("dsp");
    {
        // Created before the host so that it outlives it. The enclosing scope ends both while
        // source and the script factory still exist.
        CThreadQueuedInvoker guiInvoker;
        CSkinWidgetHost host(&guiInvoker);
        CGUISkinWidget& widget = *host.widget;
        // Done before the skin is loaded, because the skin refers to the parameter as dsp.gain,
        // after the source model's name.
        ASSERT_TRUE(ExposeObjectsThroughMTProxies(widget.GetSkinData().GetModel(), source));
        const std::string path = host.Write(
            "<SKIN width='20' height='20'><PARAM id='seen' max='1000'/>"
            "<CANVAS width='20' height='20' requires='dsp.gain;seen' render_script='"
            "  seen = dsp.gain; Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext();"
            "  c.source.SetRGB(1, 0, 0); c.path.Rectangle(0, 0, 20, 20); c.FillPath();'/></SKIN>",
            "skin.xml");
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        guiInvoker.RunAll();

        // The processing side writes until the main thread has drawn a few times meanwhile.
        std::atomic<int> draws{0};
        std::atomic<bool> done{false};
        // Not atomic: the main thread reads it only after join, which makes the writer's last
        // value visible.
        int last = 0;
        std::thread processing([&] {
            while (draws.load() < 20)
            {
                // Cycles through 1 to 999, with 999 followed by 1, so it stays below gain's
                // maximum of 1000.
                last = last % 999 + 1;
                gain->SetValue(last);
            }
            done = true;
        });
        while (!done.load())
        {
            guiInvoker.RunAll();
            adapter.InvalidateAll();
            adapter.Redraw();
            ++draws;
        }
        processing.join();
        // A change may still be queued when the writer stops, so the queue is emptied again before
        // the final redraw.
        guiInvoker.RunAll();
        adapter.InvalidateAll();
        adapter.Redraw();
        auto* seen = FindAppObject<DataModel::IConstCaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), "seen", false);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->GetValue(), last);
        widget.UnloadSkin();
        guiInvoker.RunAll();
    }
    SetProcessScriptEngineFactory(previous);
}

} // namespace
} // namespace Velmor::AppEngine::Testing
