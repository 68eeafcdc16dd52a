// The preprocessor's directives, one row each in the table below: INCLUDE, INCLUDE_ONCE, DEFINE,
// UNDEFINE, TEMPLATE, VARIABLE, LOCAL_VARIABLE and REPEAT.

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Scripts/IBuildTimeScriptEngine.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Text/ClassicLocale.h"
#include "Velmor/Core/Commands/TArgReturnCommand.h"
#include "Velmor/Core/Commands/TReturnCommand.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/Math/FormulaBuilders.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{
namespace
{
using BeginDirective = Core::TArgReturnCommand<CSkinParser, const Containers::IConstNamedAttributes&, bool>;
using EndDirective = Core::TReturnCommand<CSkinParser, bool>;
} // namespace

// End methods receive no attributes, so whatever a directive needs at its end must be kept in
// members by its begin method, as BeginRepeat does for EndRepeat.
void CSkinParser::RegisterPreprocessorElements()
{
    const struct
    {
        const char* name;
        BeginDirective::Method begin;
        EndDirective::Method end;
    } directives[] = {
        {"INCLUDE", &CSkinParser::BeginInclude, &CSkinParser::EndPassThrough},
        {"INCLUDE_ONCE", &CSkinParser::BeginIncludeOnce, &CSkinParser::EndPassThrough},
        {"DEFINE", &CSkinParser::BeginDefine, &CSkinParser::EndDefine},
        {"UNDEFINE", &CSkinParser::BeginUndefine, &CSkinParser::EndUndefine},
        {"TEMPLATE", &CSkinParser::BeginTemplate, &CSkinParser::EndTemplate},
        {"VARIABLE", &CSkinParser::BeginVariable, &CSkinParser::EndPassThrough},
        {"LOCAL_VARIABLE", &CSkinParser::BeginLocalVariable, &CSkinParser::EndPassThrough},
        {"REPEAT", &CSkinParser::BeginRepeat, &CSkinParser::EndRepeat},
    };
    for (const auto& directive : directives)
    {
        RegisterElementBeginHandler(directive.name, new BeginDirective(this, directive.begin));
        RegisterElementEndHandler(directive.name, new EndDirective(this, directive.end));
    }
}

// Serves the directives whose whole work is done at their begin.
bool CSkinParser::EndPassThrough()
{
    return true;
}

// The content attribute takes precedence over file. With a maxIncludeDepth of 2, content inside
// content is still parsed, and a third level is refused.
bool CSkinParser::BeginInclude(const Containers::IConstNamedAttributes& attributes)
{
    if (const char* content = attributes.GetValue("content"))
    {
        if (mIncludeDepth >= mLimits.maxIncludeDepth)
        {
            Log(0, LineText() + " of '" + mCurrentFile.GetString() + "': the INCLUDE of content is nested more than " +
                       std::to_string(mLimits.maxIncludeDepth) + " levels deep and is refused");
            return false;
        }
        ++mIncludeDepth;
        const bool result = ParseBuffer(content);
        --mIncludeDepth;
        return result;
    }
    const Core::CCharString path(Containers::GetPathAttribute(attributes, "file", mRootFolder), true);
    return IncludeResolved(path.GetString(), attributes);
}

// The path is entered before the file is parsed, so a file that includes itself this way is
// skipped the second time. It stays entered even if the include fails, and a skipped repeat counts
// as success.
bool CSkinParser::BeginIncludeOnce(const Containers::IConstNamedAttributes& attributes)
{
    const Core::CCharString path(Containers::GetPathAttribute(attributes, "file", mRootFolder), true);
    if (!mIncludedOnce.insert(path.GetString()).second)
        return true;
    return IncludeResolved(path.GetString(), attributes);
}

// A missing file passes silently only when ignore_missing asks for it; otherwise IncludeFile
// decides the result.
bool CSkinParser::IncludeResolved(const char* path, const Containers::IConstNamedAttributes& attributes)
{
    if (Containers::IsAttributeEqual(attributes, "ignore_missing", "true") && !FileExists(path))
        return true;
    return IncludeFile(path);
}

bool CSkinParser::BeginDefine(const Containers::IConstNamedAttributes&)
{
    mInsideDefine = true;
    return true;
}

bool CSkinParser::EndDefine()
{
    mInsideDefine = false;
    return true;
}

bool CSkinParser::BeginUndefine(const Containers::IConstNamedAttributes&)
{
    mInsideUndefine = true;
    return true;
}

bool CSkinParser::EndUndefine()
{
    mInsideUndefine = false;
    return true;
}

bool CSkinParser::BeginTemplate(const Containers::IConstNamedAttributes& attributes)
{
    // Set whether or not the definition is accepted, so a refused TEMPLATE also counts as open
    // until EndTemplate clears the flag.
    mInsideTemplate = true;
    return mTemplateParser.BeginDefinition(attributes);
}

bool CSkinParser::EndTemplate()
{
    const bool result = mTemplateParser.EndDefinition();
    mInsideTemplate = false;
    return result;
}

// The first attribute present decides the value, in the order script, formula, value. A script or
// formula that fails returns before SetVariable, so an earlier value of the variable is kept.
bool CSkinParser::BeginVariable(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (Core::IsEmptyString(id))
    {
        Log(0, "mandatory id for VARIABLE attribute empty or missing");
        return false;
    }
    // The override attribute only silences this warning; the new value replaces the old one either
    // way.
    if (mVariables.GetValue(id) != nullptr && !Containers::IsAttributeTrue(attributes, "override"))
        Log(1, std::string(id) + " variable already in use. New definition will overwrite previous one.");
    if (const char* script = attributes.GetValue("script"))
    {
        if (mScriptEngine == nullptr)
        {
            Log(0, std::string(id) + ": scripts are not available, the VARIABLE's script is not run");
            return false;
        }
        char* result = nullptr;
        const bool evaluated = mScriptEngine->EvaluateString(script, &result, mLog);
        const Core::CCharString value(result, true);
        if (!evaluated)
            return false;
        SetVariable(id, value.GetString());
        return true;
    }
    if (const char* formula = attributes.GetValue("formula"))
    {
        const std::unique_ptr<Math::IConstant> constant(Math::CreateConstantFromFormula(formula));
        if (!constant)
        {
            Log(0, std::string(id) + ":'" + formula + "' is an invalid formula.");
            return false;
        }
        // A result of 3.0 is written through the integer path, while 2.5 or 3000000000 goes
        // through DoubleToString.
        const double number = constant->GetValue();
        Core::CCharString text;
        // Only a value that an int holds is written as one; the range is checked first.
        if (std::isfinite(number) && number >= INT_MIN && number <= INT_MAX && number == std::trunc(number))
            Core::IntToString(static_cast<int>(number), text, true, false);
        else
            Core::DoubleToString(number, text, true, false);
        SetVariable(id, text.GetString());
        return true;
    }
    SetVariable(id, attributes.GetValue("value"));
    return true;
}

bool CSkinParser::BeginLocalVariable(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // Has to be looked up before BeginVariable sets the variable. One that existed already is
    // overwritten but not entered in mLocals, so its lifetime is not tied to this element.
    const bool existed = id != nullptr && mVariables.GetValue(id) != nullptr;
    const bool result = BeginVariable(attributes);
    // The variable lives as long as the element that holds the LOCAL_VARIABLE.
    if (!Core::IsEmptyString(id) && !existed)
        mLocals.push_back({mDepth - 1, id});
    return result;
}

void CSkinParser::InvalidFormula(const char* text)
{
    Log(0, LineText() + ":'" + text + "' is an invalid formula.");
}

// A missing or empty attribute gives 0 and succeeds. Other text is tried as a plain decimal number
// first and as a formula second, whose result is cut towards zero: 3.5 becomes 3 and -3.5 becomes
// -3. On failure out is left as it was, so the caller has to set its own fallback.
bool CSkinParser::GetIntegerAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int& out)
{
    const char* value = attributes.GetValue(name);
    const std::string text(value != nullptr ? value : "");
    if (text.empty())
    {
        out = 0;
        return true;
    }
    char* end = nullptr;
    // Cleared first because an ERANGE left by an earlier call would make a valid number look out
    // of range.
    errno = 0;
    const long number = Core::StringToLongClassic(text.c_str(), &end, 10);
    if (end != text.c_str() && *end == '\0' && errno != ERANGE && number >= INT_MIN && number <= INT_MAX)
    {
        out = static_cast<int>(number);
        return true;
    }
    const std::unique_ptr<Math::IConstant> constant(Math::CreateConstantFromFormula(text.c_str()));
    if (constant)
    {
        // NaN and values beyond int are no count: the range is checked before the conversion.
        const double result = std::trunc(constant->GetValue());
        // Since the fraction is already gone, 2147483647.5 still fits as 2147483647.
        if (result >= INT_MIN && result <= INT_MAX)
        {
            out = static_cast<int>(result);
            return true;
        }
    }
    InvalidFormula(text.c_str());
    return false;
}

// An invalid count or start is replaced by 0 and reported through the result, but recording starts
// all the same, so that the body is collected and EndRepeat finds its definition.
bool CSkinParser::BeginRepeat(const Containers::IConstNamedAttributes& attributes)
{
    bool result = true;
    if (!GetIntegerAttribute(attributes, "count", mRepeatCount))
    {
        mRepeatCount = 0;
        result = false;
    }
    if (!GetIntegerAttribute(attributes, "start", mRepeatStart))
    {
        mRepeatStart = 0;
        result = false;
    }
    const char* list = attributes.GetValue("index_list");
    mRepeatIndexList = list != nullptr ? list : "";
    if (list != nullptr && attributes.GetValue("count") != nullptr)
        Log(1, "REPEAT: index_list attribute overrides count attribute");
    mRepeatRecording = true;
    Containers::CNamedAttributes definition;
    // EndRepeat detaches the body under this same id, so the two strings must match. Its Reset
    // frees the id for the next REPEAT.
    definition.SetValue("id", "RepeatTemplate");
    mRepeatParser.BeginDefinition(definition);
    const char* indexName = attributes.GetValue("index_name");
    mRepeatIndexName = indexName != nullptr ? indexName : "index";
    return result;
}

// The replay feeds the body back into this parser, where an inner REPEAT overwrites the mRepeat
// members. Everything needed is therefore moved to locals first, and the body is detached before
// Reset, which would destroy it with the map.
bool CSkinParser::EndRepeat()
{
    mRepeatParser.EndDefinition();
    mRepeatRecording = false;
    const std::unique_ptr<IParsedTemplate> body(mRepeatParser.GetTemplatesMap().Detach("RepeatTemplate"));
    const std::int64_t count = mRepeatCount;
    const std::int64_t start = mRepeatStart;
    const std::string list(mRepeatIndexList.GetString());
    const std::string indexName(mRepeatIndexName.GetString());
    // Cleared before the replay, so that a REPEAT inside the body records anew.
    mRepeatParser.Reset();
    mRepeatCount = mRepeatStart = 0;
    mRepeatIndexList = "";
    mRepeatIndexName = "";
    if (!body)
        return true;

    // An empty list, like a missing one, selects the count: count 3 and start 5 replay the body
    // with 5, 6 and 7. A zero or negative count replays nothing.
    if (!list.empty())
    {
        // Empty entries count as well: "a;;b" gives three passes, the second with an empty index,
        // and "a;" gives two.
        for (std::size_t position = 0;;)
        {
            const std::size_t separator = list.find(';', position);
            const std::size_t length = separator == std::string::npos ? std::string::npos : separator - position;
            if (!RepeatOnce(*body, indexName, list.substr(position, length)))
                break;
            if (separator == std::string::npos)
                break;
            position = separator + 1;
        }
    }
    else
    {
        // The index is computed in 64 bits: start + i may pass the end of int.
        for (std::int64_t i = 0; i < count; ++i)
            if (!RepeatOnce(*body, indexName, std::to_string(start + i)))
                break;
    }
    return true;
}

// Replays the body once, with the index as its sole parameter, and returns false to end the
// caller's loop. Each pass goes through CountElement, so repeats of an empty body are counted too.
bool CSkinParser::RepeatOnce(IParsedTemplate& body, const std::string& indexName, const std::string& index)
{
    if (mAborted)
        return false;
    if (!CountElement() || !CheckDepth("REPEAT"))
        return false;
    ++mDepth;
    Containers::CNamedAttributes parameters;
    parameters.SetValue(indexName.c_str(), index.c_str());
    std::unique_ptr<IParsedTemplateInstance> instance(body.CreateInstance(parameters, this));
    // mScopes holds a plain pointer to the instance, so the stack is cut back to its former size
    // before the instance is destroyed. The size is compared first because resize would otherwise
    // pad a shorter stack with null entries.
    const std::size_t mark = mScopes.size();
    mScopes.push_back(instance.get());
    PlayInstance(*instance, "REPEAT");
    if (mScopes.size() > mark)
        mScopes.resize(mark);
    instance.reset();
    --mDepth;
    // Runs once the depth is back at its former value, since entries in mLocals are kept by depth;
    // locals made in one pass are handled before the next begins.
    PopLocalVariables();
    return !mAborted;
}
} // namespace Velmor::AppEngine
