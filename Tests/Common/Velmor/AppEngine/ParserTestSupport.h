/*
 * Turns parser callbacks, attribute lists and log entries into plain strings, so a test can
 * compare a whole run with one expected text. CEventRecorder registers a begin and an end command
 * for each element name; both append to its events, call the matching hook if one is set and
 * answer its result flag. The free functions format attributes and log entries, shorten paths and
 * write input files.
 */
#pragma once

// Helpers shared by the markup parser's tests: handlers that write down what reaches them and the
// message log in one line.

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::AppEngine::Testing
{
/** "name=value" pairs sorted by name, joined by spaces. */
inline std::string FormatAttributes(const Containers::IConstNamedAttributes& attributes)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto names = attributes.CreateNamesIterator();
    const auto values = attributes.CreateValuesIterator();
    // Names and values come from two iterators moved in step, so the pairs are right only while
    // both run in the same order. The shorter one ends the loop.
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        pairs.emplace_back(names->GetValue(), values->GetValue());
    // Sorting makes the text independent of the container's order: b=2 and a=1 give "a=1 b=2".
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const auto& [name, value] : pairs)
        text += (text.empty() ? "" : " ") + name + "=" + value;
    return text;
}

/** Writes "NAME(attributes)" for each begin and "/NAME" for each end of the elements it handles. */
class CEventRecorder
{
public:
    class CBegin : public CSkinParser::BeginCommand
    {
    public:
        CBegin(CEventRecorder& owner, std::string name) : mOwner(owner), mName(std::move(name)) {}
        bool Execute(const Containers::IConstNamedAttributes& attributes) override
        {
            // Recorded before the hook runs, so a hook that looks at the events already finds this
            // element there.
            mOwner.events.push_back(mName + "(" + FormatAttributes(attributes) + ")");
            if (mOwner.onBegin)
                mOwner.onBegin(mName, attributes);
            // Read after the hook, which can therefore still change the answer for this very
            // element.
            return mOwner.result;
        }

    private:
        CEventRecorder& mOwner;
        std::string mName;
    };
    class CEnd : public CSkinParser::EndCommand
    {
    public:
        CEnd(CEventRecorder& owner, std::string name) : mOwner(owner), mName(std::move(name)) {}
        bool Execute() override
        {
            mOwner.events.push_back("/" + mName);
            if (mOwner.onEnd)
                mOwner.onEnd(mName);
            return mOwner.result;
        }

    private:
        CEventRecorder& mOwner;
        std::string mName;
    };

    // The commands keep a reference to this recorder, so it must outlive any parsing that uses
    // them.
    void Handle(CSkinParser& parser, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            parser.RegisterElementBeginHandler(name, new CBegin(*this, name));
            parser.RegisterElementEndHandler(name, new CEnd(*this, name));
        }
    }
    std::string Joined() const
    {
        std::string text;
        for (const auto& event : events)
            text += (text.empty() ? "" : " ") + event;
        return text;
    }

    std::vector<std::string> events;
    // Shared by all begin and end handlers; setting it to false makes every one of them report
    // failure to the parser.
    bool result = true;
    std::function<void(const std::string&, const Containers::IConstNamedAttributes&)> onBegin;
    std::function<void(const std::string&)> onEnd;
};

/** Every entry as "E:", "W:" or "I:" and its text, joined by " | ". */
inline std::string FormatLog(const CoreUtilities::CMemMessageLog& log)
{
    std::string text;
    for (const auto& entry : log.GetEntries())
    {
        // Type 0 is an error and 1 a warning; any other value is written as information.
        const char* kind = entry.type == 0 ? "E:" : entry.type == 1 ? "W:" : "I:";
        text += (text.empty() ? "" : " | ") + std::string(kind) + entry.text.GetString();
    }
    return text;
}

/** The text with every occurrence of the folder's path written "~". */
inline std::string WithFolderAsTilde(std::string text, const std::string& folder)
{
    // The search starts again from the front after each replacement. An empty folder is found in
    // any text, so without the first test the loop would never end. With the folder /tmp/t,
    // "/tmp/t/a" becomes "~/a".
    for (std::size_t at; !folder.empty() && (at = text.find(folder)) != std::string::npos;)
        text.replace(at, folder.size(), "~");
    return text;
}

// Binary mode keeps line ends as given on every platform. The temporary stream closes at the end
// of the statement, so the text is on file before a parser opens it.
inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace Velmor::AppEngine::Testing
