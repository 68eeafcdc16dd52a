/*
 * Gives script tests a model parsed from text in a temporary file, and short ways to run code
 * against it and read back the results. A test calls Load first, since the engine is looked up in
 * the model and never made here; Run then compiles and executes code in that engine. Find, Value
 * and Text read the model's objects by id, and Log and Logged read the messages that the model,
 * parser, factory and scripts share.
 */
#pragma once

#include "Support/CTemporaryFolder.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/AngelScriptEngine/IASScript.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Velmor/AppEngineAngelScript/Scripting.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace Velmor::AppEngineAngelScript::Testing
{

// Works as a base class because bases are constructed before the members of the class that derives
// from them.
struct SScriptingInstalled
{
    SScriptingInstalled() { InstallScripting(); }
};

/** A root model built from model text through the model language, with scripting installed
    before the model's factory and parser are made. */
class CScriptModelTest : public ::testing::Test, private SScriptingInstalled
{
protected:
    bool Load(const std::string& body)
    {
        // The stream is a temporary, so the file is closed before the factory reads it. Only the
        // result of ParseModel is reported.
        const std::string path = folder / "model.model";
        std::ofstream(path) << body;
        factory.PreParseModel(path.c_str());
        return factory.ParseModel(path.c_str(), true);
    }
    CASAppScriptEngine* Engine() { return dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngineIfCreated()); }
    /** Runs code as a function body in the model's engine; true when it ran to its end. */
    bool Run(const std::string& code)
    {
        // False stands for three things: no engine, code that does not compile, and a run that
        // fails. The log helps to tell them apart.
        CASAppScriptEngine* engine = Engine();
        if (engine == nullptr)
            return false;
        std::unique_ptr<AngelScriptEngine::IASScript> script(
            engine->GetEngine().CompileScript(code.c_str(), &log, "test", 0));
        return script != nullptr && script->Execute(&log);
    }
    std::string Log() const
    {
        std::string text;
        for (const auto& entry : log.GetEntries())
            text += std::to_string(entry.type) + " " + entry.text.GetString() + "\n";
        return text;
    }
    bool Logged(const std::string& part) const { return Log().find(part) != std::string::npos; }
    template <class T>
    T* Find(const char* id)
    {
        Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
        return object != nullptr ? Runtime::QueryInterfaceAs<T>(*object) : nullptr;
    }
    double Value(const char* id)
    {
        auto* param = Find<DataModel::IConstCaptureParam>(id);
        // A value no test is likely to expect, so a missing parameter shows up in the comparison.
        return param != nullptr ? param->GetValue() : -12345.0;
    }
    std::string Text(const char* id)
    {
        auto* text = Find<DataModel::IConstCaptureString>(id);
        return text != nullptr && text->GetValue() != nullptr ? text->GetValue() : "<none>";
    }

    // The order matters: the model points to the timer, invoker and log, and the factory to the
    // parser and model, so each is declared after what it uses and destroyed before it.
    Velmor::Testing::CTemporaryFolder folder;
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    AppEngine::CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

} // namespace Velmor::AppEngineAngelScript::Testing
