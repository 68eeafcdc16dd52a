/*
 * Stands in for a real script engine so that tests can see which calls a skin model makes, and in
 * which order. The factory makes an engine, copies its own settings into it and remembers it; the
 * engine then adds a line to its calls for each request and returns the answer the test has set.
 * Commands refer back to their engine and add a "run" line when executed, but not before a Build
 * has succeeded.
 */
#pragma once

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/Scripts/IAppScriptEngineFactory.h"
#include "Velmor/AppEngine/Connect/IConstAppObjectsDictionary.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Commands/ICommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{

/** A script engine that compiles nothing: it records every call as a line of text, answers
    what the test asks, and makes commands that count their runs once built. */
class CRecordingScriptEngine : public IAppScriptEngine
{
public:
    // Holds a reference to its engine, so it must not be executed after the engine is destroyed.
    class CCommand final : public Core::ICommand
    {
    public:
        CCommand(CRecordingScriptEngine& engine, std::string code) : mEngine(engine), code(std::move(code)) {}
        void Execute() override
        {
            // Until Build has succeeded a run leaves no trace, so a test can tell a command that
            // ran too early from one that ran in time.
            if (mEngine.built)
                mEngine.calls.push_back("run " + code);
        }

    private:
        CRecordingScriptEngine& mEngine;

    public:
        std::string code;
    };

    /** Reads the file as it is, with the factory's own file reader and its messages. */
    bool ReadScriptSource(const char* path, std::string& text, Core::IMessageLog* log) override
    {
        // The reader hands over an array made with new[], which is copied and freed here. On
        // failure the text is left as it was.
        char* loaded = nullptr;
        if (!CSkinModelFactory::LoadFileAttribute(path, loaded, log))
            return false;
        text = loaded;
        delete[] loaded;
        return true;
    }
    bool AddScriptFile(const char* path, Core::IMessageLog*) override
    {
        calls.push_back(std::string("file ") + path);
        return answer;
    }
    bool AddScriptCode(const char* section, const char* code, Core::IMessageLog*, int firstLine) override
    {
        calls.push_back(std::string("code ") + section + " " + code + " " + std::to_string(firstLine));
        return answer;
    }
    Core::ICommand* CreateScriptCommand(const char* code, const char* id, const char* file, int line) override
    {
        calls.push_back(std::string("command ") + code + " " + (id != nullptr ? id : "-") + " " + std::to_string(line) +
                        (file != nullptr && *file != '\0' ? "" : " nofile"));
        // The call is recorded even when it is refused. The engine keeps no pointer to the new
        // command, so the caller has to delete it.
        return refuseCommands ? nullptr : new CCommand(*this, code);
    }
    bool PreCompileScriptModel(const IConstAppObjectsDictionary& objects, Core::IMessageLog*) override
    {
        calls.push_back("precompile " + Names(objects));
        return answer;
    }
    bool BuildScriptModel(const IConstAppObjectsDictionary& exposedObjects) override
    {
        calls.push_back("model " + Names(exposedObjects));
        return answer;
    }
    bool Build(Core::IMessageLog*) override
    {
        calls.push_back("build");
        // Follows the answer both ways: a failed Build after a good one makes existing commands
        // silent again.
        built = answer;
        return answer;
    }
    bool SetObjectClass(const char* id, const char* className) override
    {
        calls.push_back(std::string("class ") + id + " " + className);
        return answer;
    }
    void Disconnect() override { calls.push_back("disconnect"); }

    std::vector<std::string> calls;
    bool answer = true;
    bool refuseCommands = false;
    bool built = false;

private:
    // Joins the names with commas in the iterator's order, and gives empty text for an empty
    // dictionary. The iterator belongs to the caller, hence the unique_ptr.
    static std::string Names(const IConstAppObjectsDictionary& objects)
    {
        std::string names;
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> it(objects.CreateNamesIterator());
        for (it->First(); !it->IsDone(); it->Next())
            names += (names.empty() ? "" : ",") + std::string(it->GetValue());
        return names;
    }
};

/** Makes recording engines and keeps a pointer to the last one (owned by its model). */
class CRecordingScriptEngineFactory final : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* CreateScriptEngine() override
    {
        ++created;
        last = new CRecordingScriptEngine;
        // Copied once, at creation. To change an engine that already exists, set the fields
        // through last.
        last->answer = answer;
        last->refuseCommands = refuseCommands;
        return last;
    }
    CRecordingScriptEngine* last = nullptr;
    int created = 0;
    bool answer = true;
    bool refuseCommands = false;
};

} // namespace Velmor::AppEngine::Testing
