/*
 * Ties a skin model under construction to a script engine: it shows the engine which objects
 * scripts may use, has the scripts compiled, and turns value-changed code into commands that
 * listen to a parameter. The two compile methods get the engine from the caller or from the model
 * passed in, while AddValueChangedScript asks GetScriptEngine and carries on without one. The
 * command and the binding made there are handed to mModel, so the factory has nothing to free.
 */
#include "Velmor/AppEngine/CAppObjectsDictionary.h"
#include "Velmor/AppEngine/CListenerBinding.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/IAppScriptEngine.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/ICommand.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"

#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{
// Walks two separate iterators in step, so an id matches its object only while both give the same
// order; the walk stops at the shorter one.
template <class Visit>
void ForEachEntry(const Runtime::IConstDynamicObjectsDictionary& objects, Visit visit)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(objects.CreateIterator());
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        visit(names->GetValue(), values->GetValue());
}
} // namespace

bool CSkinModelFactory::PreCompileScriptModel(IAppScriptEngine& engine)
{
    // The objects scripts may name, borrowed for the call: those exposed by id, then those the
    // model exposes already.
    CAppObjectsDictionary visible;
    ForEachEntry(mModel->GetObjects(), [&](const char* id, Runtime::IDynamicObject* object) {
        if (mScriptIds->IsObjectIdIncluded(id))
            (void)visible.AddObject(id, object, 0);
    });
    ForEachEntry(mModel->GetExposedObjects(),
                 [&](const char* id, Runtime::IDynamicObject* object) { (void)visible.AddObject(id, object, 0); });
    return engine.PreCompileScriptModel(visible, mLog);
}

bool CSkinModelFactory::CompileScripts(ISkinModel& owner)
{
    // Asks for the engine without creating it: a model that has none has nothing to compile, which
    // counts as success.
    IAppScriptEngine* engine = owner.GetScriptEngineIfCreated();
    if (engine == nullptr)
        return true;
    bool ok = true;
    if (mParent == nullptr)
    {
        Log(2, "Building Script Model...");
        ok = engine->BuildScriptModel(owner.GetExposedObjects());
    }
    Log(2, "Compiling Scripts...");
    // Build stands left of the && so that it runs even when BuildScriptModel failed; either
    // failure makes the result false.
    return engine->Build(mLog) && ok;
}

void CSkinModelFactory::AddValueChangedScript(const char* id, Core::IEventProvider& valueChanged, const char* code)
{
    IAppScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr)
    {
        // A warning, not an error: an error would drop the whole model.
        Log(1, std::string("PARAM ") + id + ": on_value_changed_script ignored, no script engine");
        return;
    }
    Core::ICommand* command =
        engine->CreateScriptCommand(code, id, mParser->GetCurrentFile(), mParser->GetCurrentLineNumber() - 1);
    if (command == nullptr)
    {
        Log(1, std::string("PARAM ") + id + ": on_value_changed_script ignored, the script engine refused it");
        return;
    }
    // The binding is given a reference, not ownership, so the command is put in the model's care
    // first.
    mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    mModel->AddDisconnectable(new CListenerBinding(valueChanged, *command), true);
}

} // namespace Velmor::AppEngine
