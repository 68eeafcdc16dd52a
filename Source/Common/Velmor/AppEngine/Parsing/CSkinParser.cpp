/*
 * Runs one parse of skin markup from start to finish and enforces its budgets. ParseFile and
 * ParseString both wrap their work in BeginParse and EndParse, which set up and tear down the
 * shared state: variables, pending instances, scopes, recorders, script engine and locale. Files
 * pass through IncludeFile and texts through ParseBuffer, and both end in RunReader. The charging
 * methods count elements and attribute bytes, and crossing a limit calls Abort, whose flag the
 * reader sees through IsStopped. Elements reach registered commands through the two dispatch
 * methods, and SubstituteVariables rewrites attribute values from mVariables.
 */
#include "Velmor/AppEngine/Parsing/CSkinParser.h"

#include "Velmor/AppEngine/Scripts/IBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/Scripts/ScriptEngineRegistry.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/CoreUtilities/VariableReplacement.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/UserFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace Velmor::AppEngine
{
namespace
{
// Constructing a std::string from a null pointer is undefined, so messages that quote a caller's
// path go through here first.
std::string ParserText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : mLog(log), mDefineParser(log), mTemplateParser(log, "TEMPLATE", "TEMPLATE_INNER_CONTENT"),
      mRepeatParser(log, "REPEAT", nullptr)
{
    mBeginHandlers.reserve(16);
    mEndHandlers.reserve(16);
    RegisterPreprocessorElements();
    // Both engine pointers are still null here, so the guard in SetScriptDataFolders passes and
    // the parser gets its own engine.
    SetScriptDataFolders("", "");
}

void CSkinParser::SetScriptDataFolders(const char* packageDataFolder, const char* userDataFolder)
{
    // Only the parser's own engine is replaced; one set from outside stays.
    if (mScriptEngine != mOwnedScriptEngine.get())
        return;
    // The new engine is created before reset deletes the old one. mScriptEngine still points at
    // the deleted engine until the next line, so nothing may use it in between.
    mOwnedScriptEngine.reset(CreateBuildTimeScriptEngine(packageDataFolder, userDataFolder));
    mScriptEngine = mOwnedScriptEngine.get();
}

CSkinParser::~CSkinParser()
{
    // mPending holds raw instance pointers that no member destructor would free. They go while the
    // template parsers, which are members, still exist.
    ReleasePending(0);
}

void CSkinParser::Log(int kind, const std::string& text) const
{
    if (mLog != nullptr)
        mLog->Log(kind, text.c_str(), 0);
}

std::string CSkinParser::LineText() const
{
    return "Line " + std::to_string(GetCurrentLineNumber());
}

bool CSkinParser::RegisterElementBeginHandler(const char* name, BeginCommand* command)
{
    // Ownership is taken before the name is checked, so the early return deletes the command
    // instead of leaking it.
    std::unique_ptr<BeginCommand> owned(command);
    if (name == nullptr)
        return false;
    mBeginHandlers[name] = std::move(owned);
    return true;
}

bool CSkinParser::RegisterElementEndHandler(const char* name, EndCommand* command)
{
    std::unique_ptr<EndCommand> owned(command);
    if (name == nullptr)
        return false;
    mEndHandlers[name] = std::move(owned);
    return true;
}

void CSkinParser::ClearElementHandlers()
{
    mBeginHandlers.clear();
    mEndHandlers.clear();
}

void CSkinParser::ResetElementHandlers()
{
    ClearElementHandlers();
    RegisterPreprocessorElements();
}

void CSkinParser::SetRootElementName(const char* name)
{
    mRootElementName = name != nullptr ? name : "";
}

void CSkinParser::SetVariable(const char* name, const char* value)
{
    // An empty or null name is ignored without a message, while a null value is stored as an empty
    // string.
    if (!Core::IsEmptyString(name))
        mVariables.SetValue(name, value != nullptr ? value : "");
}

void CSkinParser::SetRootFilePath(const char* folder)
{
    mRootFolder = folder != nullptr ? folder : "";
}

// ---- Parses

bool CSkinParser::ParseFile(const char* path)
{
    // A handler may call back into the parser while it runs. A second BeginParse would wipe the
    // depth, budgets and recordings of the running parse, so the call is refused before any state
    // is touched.
    if (mParsing)
    {
        Log(0, ParserText(path) + ": a parse is already running on this parser");
        return false;
    }
    BeginParse();
    System::CFilePath file(path != nullptr ? path : "");
    file.Normalize();
    // A relative path is resolved against the root folder set beforehand, and then the file's own
    // folder becomes the root. With root /skins, the path a/b.xml is read as /skins/a/b.xml and
    // later paths resolve from that file's folder.
    if (!file.IsAbsolute() && !mRootFolder.IsEmpty())
        file.MakeAbsolute(mRootFolder.GetString());
    Core::CCharString folder(file.GetFolder(), true);
    if (!folder.IsEmpty())
        mRootFolder = folder;
    const bool result = IncludeFile(file.GetPath());
    EndParse();
    return result;
}

bool CSkinParser::ParseString(const char* xml)
{
    if (mParsing)
    {
        Log(0, "a parse is already running on this parser");
        return false;
    }
    BeginParse();
    const bool result = ParseBuffer(xml);
    EndParse();
    return result;
}

// Variables and the root folder are deliberately not cleared here, because callers may set both
// before the parse starts. EndParse clears them, so they last for one parse only and must be set
// again for the next.
void CSkinParser::BeginParse()
{
    mRepeatParser.Reset();
    mRepeatCount = mRepeatStart = 0;
    mRepeatIndexList = "";
    mRepeatIndexName = "";
    mRepeatRecording = false;
    mIncludedOnce.clear();
    mRootSeen = mInsideDefine = mInsideUndefine = mInsideTemplate = false;
    mDepth = 0;
    mSuccess = true;
    mAborted = false;
    mElements = mValueBytes = 0;
    mReaderDepth = mIncludeDepth = 0;
    mOpenFiles.clear();
    mRejected.clear();
    if (mScriptEngine != nullptr)
        mScriptEngine->Initialize(mLog);
    // The applications folder has no counterpart here: the three program-files variables are empty.
    SetVariable("_SYSTEM_TYPE_", "Mac");
    SetVariable("_PROGRAM_FILES_PATH_", "");
    SetVariable("_PROGRAM_FILES_PATH_X86_", "");
    SetVariable("_PROGRAM_FILES_PATH_X64_", "");
    const Core::CCharString documents(System::GetUserDocumentsPath(), true);
    SetVariable("_USER_DOCUMENTS_PATH_", documents.GetString());
    SetVariable("_PROCESSOR_ARCHITECTURE_", "x64");
    // Numbers in markup always use the decimal point; only this thread is switched.
    mLocale.emplace();
    mParsing = true;
}

void CSkinParser::EndParse()
{
    // The success and abort flags are not reset in this method. They keep their values after the
    // parse until the next BeginParse.
    mDefineParser.Clear();
    ReleasePending(0); // before the templates they replay
    mScopes.clear();
    mInstanceNames.clear();
    mTemplateParser.Reset();
    mRepeatParser.Reset();
    mRepeatCount = mRepeatStart = 0;
    mRepeatIndexList = "";
    mRepeatIndexName = "";
    mRepeatRecording = false;
    mVariables.Clear();
    mIncludedOnce.clear();
    mLocals.clear();
    mRejected.clear();
    mContentRecorder.reset();
    mContentAttributes = nullptr;
    mContentCounter = 0;
    mRootSeen = mInsideDefine = mInsideUndefine = mInsideTemplate = false;
    mRootFolder = "";
    mDepth = 0;
    // Pairs with Initialize in BeginParse. Replacing the engine during a parse would split that
    // pair between two engines.
    if (mScriptEngine != nullptr)
        mScriptEngine->Shutdown();
    mLocale.reset();
    mParsing = false;
}

void CSkinParser::SetFileVariables()
{
    // Works on a copy, so mCurrentFile keeps its own spelling while the two variables get the
    // converted one.
    System::CFilePath file(mCurrentFile.GetString());
    file.ConvertBackslashes();
    const Core::CCharString folder(file.GetFolder(), true);
    mVariables.SetValue("_FILE_", file.GetPath());
    mVariables.SetValue("_DIR_", folder.GetString());
}

bool CSkinParser::IncludeFile(const char* path)
{
    // The including file and its line are saved before mCurrentFile changes, because the refusal
    // messages name the place of the INCLUDE and the file must be restored afterwards.
    const Core::CCharString includingFile = mCurrentFile;
    const int line = GetCurrentLineNumber();
    System::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    const std::string file(normalized.GetPath());
    mCurrentFile = file.c_str();
    SetFileVariables();
    bool result = false;
    const std::string where = " at line " + std::to_string(line) + " of '" + includingFile.GetString() + "'";
    if (!FileExists(file.c_str()))
        Log(0, ParserText(path) + ": file does not exist");
    else if (std::find(mOpenFiles.begin(), mOpenFiles.end(), file) != mOpenFiles.end())
        Log(0, "'" + file + "' is already being read: the INCLUDE" + where + " would read it again and is refused");
    else if (mIncludeDepth >= mLimits.maxIncludeDepth)
        Log(0, "'" + file + "': the INCLUDE" + where + " is nested more than " +
                   std::to_string(mLimits.maxIncludeDepth) + " levels deep and is refused");
    else
    {
        // The list is a stack of files open right now, not of all files seen. If A includes B
        // twice in a row, both succeed because B is popped in between; if B includes A, that is
        // refused. The outermost file counts as well, so with a limit of 24 and only files nested,
        // the 25th is refused.
        mOpenFiles.push_back(file);
        ++mIncludeDepth;
        result = RunReader(file.c_str(), nullptr);
        --mIncludeDepth;
        mOpenFiles.pop_back();
    }
    // Restored on refusal too, so that _FILE_ and _DIR_ describe the including file again for the
    // markup that follows the INCLUDE.
    mCurrentFile = includingFile;
    SetFileVariables();
    return result;
}

bool CSkinParser::ParseBuffer(const char* xml)
{
    if (xml == nullptr)
        return false;
    return RunReader(nullptr, xml);
}

bool CSkinParser::FileExists(const char* path)
{
    if (Core::IsEmptyString(path))
        return false;
    // Negative answers are cached as well: a file created after a failed lookup stays missing for
    // this parser.
    const auto cached = mExistenceCache.find(path);
    if (cached != mExistenceCache.end())
        return cached->second;
    // Only regular files: a pipe or a device named by markup would block or never end.
    struct stat status
    {
    };
    // stat follows symbolic links, so a link to a regular file counts as existing.
    const bool exists = stat(path, &status) == 0 && S_ISREG(status.st_mode);
    mExistenceCache.emplace(path, exists);
    return exists;
}

// ---- Budgets

void CSkinParser::Abort(const std::string& message)
{
    // Only raises flags and does not unwind anything. Callers must return false themselves, and
    // later failures caused by the stop add no further messages here.
    if (!mAborted)
        Log(0, message);
    mAborted = true;
    mSuccess = false;
}

bool CSkinParser::ChargeBytes(std::int64_t bytes)
{
    // The total is compared after adding, so reaching the limit exactly is allowed. With the
    // default of 536,870,912 bytes, one byte more stops the parse.
    mValueBytes += bytes;
    if (mValueBytes <= mLimits.maxValueBytes)
        return true;
    Abort("The markup's attribute values exceed " + std::to_string(mLimits.maxValueBytes) +
          " bytes; the parse stops");
    return false;
}

bool CSkinParser::CountElement()
{
    // Counts first, then compares: with the default limit, element 2,000,000 passes and element
    // 2,000,001 stops the parse.
    if (++mElements <= mLimits.maxElements)
        return true;
    Abort("The markup expands to more than " + std::to_string(mLimits.maxElements) + " elements; the parse stops");
    return false;
}

bool CSkinParser::ChargeElement(const Containers::IConstNamedAttributes& attributes)
{
    if (!CountElement())
        return false;
    // Only values are charged, not names. Two attributes holding "100" and "ab" cost 5 bytes.
    std::int64_t bytes = 0;
    const auto values = attributes.CreateValuesIterator();
    for (values->First(); !values->IsDone(); values->Next())
        bytes += static_cast<std::int64_t>(std::strlen(values->GetValue()));
    return ChargeBytes(bytes);
}

bool CSkinParser::CheckDepth(const char* name)
{
    // TooDeep returns false after stopping the parse, so the whole expression is false at the
    // limit. With 200, a depth of 199 passes and 200 does not.
    return mDepth < mLimits.maxElementDepth || TooDeep(name);
}

bool CSkinParser::TooDeep(const char* name)
{
    Abort(LineText() + ": '" + name + "': elements are nested more than " +
          std::to_string(mLimits.maxElementDepth) + " levels deep; the parse stops");
    return false;
}

// ---- Handlers and substitution

bool CSkinParser::DispatchElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes,
                                       bool& handled)
{
    handled = false;
    const auto found = mBeginHandlers.find(name);
    if (found == mBeginHandlers.end() || !found->second)
    {
        // An unknown tag is not an error: the answer is true, and handled stays false so that an
        // overriding class can tell it apart and act on it.
        Log(2, std::string("Skipping '") + name + "': unknown tag");
        return true;
    }
    // Set before the command runs, so a failing command still counts as handled; its failure
    // travels in the return value alone.
    handled = true;
    return found->second->Execute(attributes);
}

bool CSkinParser::HasBeginHandler(const char* name) const
{
    return name != nullptr && mBeginHandlers.find(name) != mBeginHandlers.end();
}

bool CSkinParser::DispatchElementEnd(const char* name, bool& handled)
{
    handled = false;
    const auto found = mEndHandlers.find(name);
    // No message here, since DispatchElementBegin already reports tags without a begin handler.
    if (found == mEndHandlers.end() || !found->second)
        return true;
    handled = true;
    return found->second->Execute();
}

bool CSkinParser::HoldsDelimiter(const Containers::IConstNamedAttributes& attributes)
{
    // A single '$' is enough for true, even if no variable matches it, so the answer means that
    // substitution may be needed, not that it will change something.
    const auto values = attributes.CreateValuesIterator();
    for (values->First(); !values->IsDone(); values->Next())
        if (std::strchr(values->GetValue(), '$') != nullptr)
            return true;
    return false;
}

bool CSkinParser::SubstituteVariables(Containers::CNamedAttributes& attributes)
{
    // Changes are collected first and written only after the block has destroyed both iterators,
    // so the set is not modified while being walked. If one value fails, none of the attributes
    // are changed.
    std::vector<std::pair<std::string, Core::CCharString>> changes;
    {
        const auto names = attributes.CreateNamesIterator();
        const auto values = attributes.CreateValuesIterator();
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            if (std::strchr(values->GetValue(), '$') == nullptr)
                continue;
            Core::CCharString value(values->GetValue());
            bool tooLong = false;
            if (CoreUtilities::ReplaceDelimitedVariables(mVariables, value, '$',
                                                         static_cast<std::size_t>(mLimits.maxValueLength), tooLong))
            {
                // The expanded value is charged in full, on top of what ChargeElement counted for
                // the original text. This bounds markup whose small values expand into large ones.
                if (!ChargeBytes(value.GetLength()))
                    return false;
                changes.emplace_back(names->GetValue(), std::move(value));
            }
            else if (tooLong)
            {
                // When the replacement answers false without tooLong, neither branch runs and the
                // attribute keeps its original text.
                Abort(LineText() + ": '" + mCurrentElementName.GetString() + "': the value of '" + names->GetValue() +
                      "' grows beyond " + std::to_string(mLimits.maxValueLength) +
                      " bytes when its variables are substituted; the parse stops");
                return false;
            }
        }
    }
    for (const auto& [name, value] : changes)
        attributes.SetValue(name.c_str(), value.GetString());
    return true;
}
} // namespace Velmor::AppEngine
