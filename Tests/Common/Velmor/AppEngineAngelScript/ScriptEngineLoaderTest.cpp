// A root model made where the scripting library is not installed yet (the processing half of a
// split bundle, no editor opened) gets it through the loader when it first makes its script
// engine, and its scripts run as they do with an editor; a model without scripts loads nothing.
#include "Support/CTemporaryFolder.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"
#include "Velmor/AppEngineAngelScript/Scripting.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Velmor::AppEngineAngelScript
{
namespace
{

/** The scripting library as the processing half finds it: present only once the loader ran. */
class CNotYetLoaded
{
public:
    // The installed factory is read before it is cleared. The other way round sInstalled would be
    // null, and Load would have nothing to put back when a model asks for scripting.
    CNotYetLoaded()
    {
        InstallScripting();
        sInstalled = AppEngine::GetProcessScriptEngineFactory();
        sLoads = 0;
        AppEngine::SetProcessScriptEngineFactory(nullptr);
        AppEngine::SetProcessScriptEngineLoader(&Load);
    }
    // The loader goes first and the factory comes back after it, so tests that run later in this
    // process find scripting installed as usual.
    ~CNotYetLoaded()
    {
        AppEngine::SetProcessScriptEngineLoader(nullptr);
        AppEngine::SetProcessScriptEngineFactory(sInstalled);
    }
    // A copy's destructor would put the factory back while the first object still needs it gone.
    CNotYetLoaded(const CNotYetLoaded&) = delete;
    CNotYetLoaded& operator=(const CNotYetLoaded&) = delete;

    static int Loads() { return sLoads; }

private:
    static bool Load()
    {
        ++sLoads;
        AppEngine::SetProcessScriptEngineFactory(sInstalled);
        return true;
    }
    // The loader is registered as a plain function without an object, so what it needs is static.
    // Two of these alive at once would overwrite each other's state.
    static inline AppEngine::IAppScriptEngineFactory* sInstalled = nullptr;
    static inline int sLoads = 0;
};

// Gives -1.0 for an object that is absent or is no parameter. The test expects 6 or 0, so a
// missing object cannot pass for a right value.
double ValueOf(AppEngine::CSkinModel& model, const char* id)
{
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
    auto* param = object != nullptr ? Runtime::QueryInterfaceAs<DataModel::IConstCaptureParam>(*object) : nullptr;
    return param != nullptr ? param->GetValue() : -1.0;
}

TEST(ScriptEngineLoader, AModelLoadsTheScriptingLibraryWhenItNamesAScriptAndRunsItThen)
{
    struct SCase
    {
        const char* what;
        const char* model;
        bool scripted;
    };
    const SCase cases[] = {
        {"no script", "<MODEL><PARAM id='p' max='10'/><PARAM id='q' max='20'/></MODEL>", false},
        {"a value's script",
         "<MODEL><EXPOSED_OBJECTS object_ids='p;q'/><PARAM id='p' max='10' on_value_changed_script='q = p * 2;'/>"
         "<PARAM id='q' max='20'/></MODEL>",
         true},
        {"an action's script",
         "<MODEL><EXPOSED_OBJECTS object_ids='p;q'/><PARAM id='p' max='10'/><PARAM id='q' max='20'/>"
         "<ACTION type='Script' id='twice' script='q = p * 2;'/>"
         "<ACTION_TRIGGER event_id='p.value_changed' action_id='twice'/></MODEL>",
         true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, which sets the count back to 0 and takes away the factory the
        // case before has loaded. Declared before the model, it also outlives it.
        CNotYetLoaded library;
        Velmor::Testing::CTemporaryFolder folder;
        Velmor::Testing::CManualTimerProvider timer;
        Velmor::Testing::CQueuedInvoker invoker;
        CoreUtilities::CMemMessageLog log;
        AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
        AppEngine::CSkinParser parser{&log};
        AppEngine::CSkinModelFactory factory{&log, &parser, &model, nullptr};
        const std::string path = folder / "model.model";
        std::ofstream(path) << c.model;
        factory.PreParseModel(path.c_str());
        ASSERT_TRUE(factory.ParseModel(path.c_str(), true));
        // Checked before a value changes: the load belongs to parsing, and it happens once.
        EXPECT_EQ(CNotYetLoaded::Loads(), c.scripted ? 1 : 0);
        EXPECT_EQ(model.GetScriptEngineIfCreated() != nullptr, c.scripted);

        Runtime::IDynamicObject* p = model.GetObjects().GetObject("p");
        ASSERT_NE(p, nullptr);
        // Setting p to 3 must leave q at 3 * 2 = 6 by the time SetValue returns, as the test runs
        // no queued work in between. Without a script q stays at 0.
        Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(*p)->SetValue(3);
        EXPECT_EQ(ValueOf(model, "q"), c.scripted ? 6.0 : 0.0);
        model.Clear();
    }
}

} // namespace
} // namespace Velmor::AppEngineAngelScript
