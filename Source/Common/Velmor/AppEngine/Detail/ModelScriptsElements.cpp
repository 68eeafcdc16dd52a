/*
 * Ties the building of a skin model to its script engine in three separate steps. One gathers the
 * objects that scripts may name and has the engine precompile against them, one builds the script
 * model and compiles the scripts, and one turns a parameter's inline code into a command that runs
 * on its change event. The first two pass failure back to the caller; the last only logs a warning
 * and leaves the parameter without its script.
 */
#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"
#include "Velmor/AppEngine/Connect/CListenerBinding.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"

#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{
// Walks names and values with two iterators in step, which pairs them rightly only while the
// dictionary hands out both in the same order. It stops at the shorter of the two.
template <class Visit>
void ForEachEntry(const Runtime::IConstDynamicObjectsDictionary& objects, Visit visit)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        visit(names->GetValue(), values->GetValue());
}
} // namespace

namespace Detail
{

bool PreCompileScriptModel(CModelBuildState& state, IAppScriptEngine& engine)
{
    // The objects scripts may name, borrowed for the call: those exposed by id, then those the
    // model exposes already.
    CAppObjectsDictionary visible;
    ForEachEntry(state.mModel->GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
        if (state.mScriptIds->IsObjectIdIncluded(id))
            (void)visible.AddObject(id, object, 0);
    });
    // This pass has no filter on the id. The result of AddObject is dropped in both passes, so an
    // id met twice doesn't make the precompile fail.
    ForEachEntry(state.mModel->GetExposedObjects(),
                 [&](const char* id, Runtime::IDynamicObject* object) { (void)visible.AddObject(id, object, 0); });
    return engine.PreCompileScriptModel(visible, state.mLog);
}

bool CompileScripts(CModelBuildState& state, ISkinModel& owner)
{
    // Without an engine there is nothing to compile, which counts as success.
    IAppScriptEngine* engine = owner.GetScriptEngineIfCreated();
    if (engine == nullptr)
        return true;
    bool ok = true;
    // A nested build skips this step and goes straight to compiling; only the outermost one, which
    // has no parent, builds the script model.
    if (state.mParent == nullptr)
    {
        state.Log(2, "Building Script Model...");
        ok = engine->BuildScriptModel(owner.GetExposedObjects());
    }
    state.Log(2, "Compiling Scripts...");
    // Build comes before ok so that the scripts are compiled, and their errors logged, even when
    // building the script model failed.
    return engine->Build(state.mLog) && ok;
}

void AddValueChangedScript(CModelBuildState& state, const char* id, Core::IEventProvider& valueChanged,
                           const char* code)
{
    IAppScriptEngine* engine = state.GetScriptEngine();
    if (engine == nullptr)
    {
        // A warning, not an error: an error would drop the whole model.
        state.Log(1, std::string("PARAM ") + id + ": on_value_changed_script ignored, no script engine");
        return;
    }
    Core::ICommand* command = engine->CreateScriptCommand(code, id, state.mParser->GetCurrentFile(),
                                                          state.mParser->GetCurrentLineNumber() - 1);
    if (command == nullptr)
    {
        state.Log(1, std::string("PARAM ") + id + ": on_value_changed_script ignored, the script engine refused it");
        return;
    }
    // The adapter makes the model the owner of the command, which the binding on the next line
    // receives by reference only.
    state.mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    state.mModel->AddDisconnectable(new CListenerBinding(valueChanged, *command), true);
}

} // namespace Detail
} // namespace Velmor::AppEngine
