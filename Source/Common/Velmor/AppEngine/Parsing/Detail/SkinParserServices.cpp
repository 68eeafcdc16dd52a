// What element handlers ask of the parser while it reads: numbers and formulas, expanded texts,
// paths, recorded content and the public state.

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Text/ClassicLocale.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/CoreUtilities/VariableReplacement.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Serialization/Documents/CNamedAttributesDeSerializer.h"
#include "Velmor/Serialization/Documents/CNamedAttributesSerializer.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/Files/CFilePath.h"

#include <memory>
#include <string>

namespace Velmor::AppEngine
{
namespace
{
// Joins the parts from first up to, but not including, last. Null parts are skipped and a null
// array gives an empty string.
std::string JoinParts(const char* const* parts, int first, int last)
{
    std::string joined;
    for (int i = first; i < last; ++i)
        if (parts != nullptr && parts[i] != nullptr)
            joined += parts[i];
    return joined;
}
} // namespace

// A missing or empty attribute counts as success and leaves value untouched, so the caller's
// default stands. Only text that is neither a number nor a constant formula fails. value may be
// null when just the check is wanted.
bool CSkinParser::GetNumberAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                     double* value)
{
    const char* text = attributes.GetValue(name);
    if (Core::IsEmptyString(text))
        return true;
    char* end = nullptr;
    const double number = Core::StringToDoubleClassic(text, &end);
    // The number must use up the whole text: "12" is taken here, while "12*2" stops at the
    // asterisk and goes on to the formula.
    if (end != text && *end == '\0')
    {
        if (value != nullptr)
            *value = number;
        return true;
    }
    const std::unique_ptr<Math::IConstant> constant(Math::CreateConstantFromFormula(text));
    if (constant)
    {
        if (value != nullptr)
            *value = constant->GetValue();
        return true;
    }
    InvalidFormula(text);
    return false;
}

// Template parameters are replaced first and parser variables second, so a parameter's value may
// itself refer to a variable. A null text is treated as empty, and result receives a new buffer
// that the caller must release.
void CSkinParser::ExpandText(const char* text, char** result)
{
    if (result == nullptr)
        return;
    std::size_t first = 0;
    // Searches back for the barrier BeginInstance pushed. With null, A, null, B, first becomes 3
    // and only B is applied; without a barrier it stays 0 and all scopes are.
    for (std::size_t i = mScopes.size(); i > 0; --i)
        if (mScopes[i - 1] == nullptr)
        {
            first = i;
            break;
        }
    Core::CCharString expanded(text != nullptr ? text : "");
    for (std::size_t i = first; i < mScopes.size(); ++i)
    {
        char* substituted = nullptr;
        mScopes[i]->SubstituteParameters(expanded.GetString(), &substituted);
        expanded = Core::CCharString(substituted, true);
    }
    bool tooLong = false;
    CoreUtilities::ReplaceDelimitedVariables(mVariables, expanded, '$', static_cast<std::size_t>(mLimits.maxValueLength),
                                             tooLong);
    *result = Core::NewCharBuffer(expanded.GetString());
}

// The attribute with the suffixed name wins. Otherwise the plain attribute's path gets fileSuffix
// before its extension: btn.png with "_h" becomes btn_h.png. Whether that file exists is not
// checked; without a fileSuffix there is no fallback.
char* CSkinParser::GetSuffixedPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                            const char* nameSuffix, const char* fileSuffix)
{
    const std::string base(name != nullptr ? name : "");
    if (char* path = Containers::GetPathAttribute(attributes, (base + (nameSuffix != nullptr ? nameSuffix : "")).c_str(),
                                                  mRootFolder))
        return path;
    if (fileSuffix == nullptr)
        return nullptr;
    char* path = Containers::GetPathAttribute(attributes, base.c_str(), mRootFolder);
    if (path == nullptr)
        return nullptr;
    System::CFilePath file;
    file.Adopt(path);
    file.InsertBeforeExtension(fileSuffix);
    return file.Detach();
}

char* CSkinParser::FindPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* const* parts,
                                     int count)
{
    return Containers::GetPathAttribute(attributes, JoinParts(parts, 0, count).c_str(), mRootFolder);
}

// Moves name parts from the attribute to the file name until a file exists. For image, _on, _hover
// it tries attribute image_on_hover unchanged, then image_on with "_hover" added to its file name,
// then image with "_on_hover". A path whose file is missing does not end the search.
char* CSkinParser::DeriveExistingPathAttribute(const Containers::IConstNamedAttributes& attributes,
                                               const char* const* parts, int count)
{
    for (int b = count; b >= 1; --b)
    {
        char* path = Containers::GetPathAttribute(attributes, JoinParts(parts, 0, b).c_str(), mRootFolder);
        if (path == nullptr)
            continue;
        System::CFilePath file;
        file.Adopt(path);
        const std::string rest = JoinParts(parts, b, count);
        if (!rest.empty())
            file.InsertBeforeExtension(rest.c_str());
        if (FileExists(file.GetPath()))
            return file.Detach();
    }
    return nullptr;
}

// The exact attribute is returned without looking for its file. After that, states are dropped
// from the end, and each shorter list is searched for an existing file: image, _on, _hover falls
// back to image, _on and finally to image alone.
char* CSkinParser::FindStatePathAttribute(const Containers::IConstNamedAttributes& attributes,
                                          const char* const* parts, int count)
{
    if (char* path = FindPathAttribute(attributes, parts, count))
        return path;
    for (int i = count; i >= 1; --i)
        if (char* path = DeriveExistingPathAttribute(attributes, parts, i))
            return path;
    return nullptr;
}

// Like FindStatePathAttribute, with suffixes that are given up from the front while parts are
// given up from the back. For image, _on and suffixes _a, _b the order is image_on_a_b,
// image_on_b, image_a_b, image_b. The first part and the last suffix are kept throughout.
char* CSkinParser::FindSuffixedStatePathAttribute(const Containers::IConstNamedAttributes& attributes,
                                                  const char* const* parts, int count, const char* const* suffixes,
                                                  int suffixCount)
{
    const std::string full = JoinParts(parts, 0, count) + JoinParts(suffixes, 0, suffixCount);
    if (char* path = Containers::GetPathAttribute(attributes, full.c_str(), mRootFolder))
        return path;
    if (count < 1 || suffixCount < 1)
        return nullptr;
    std::vector<const char*> names;
    for (int p = count; p >= 1; --p)
        for (int j = 0; j < suffixCount; ++j)
        {
            names.assign(parts, parts + p);
            names.insert(names.end(), suffixes + j, suffixes + suffixCount);
            if (char* path = DeriveExistingPathAttribute(attributes, names.data(), static_cast<int>(names.size())))
                return path;
        }
    return nullptr;
}

// A call while a recording runs changes nothing, so the first caller's attributes stay. The
// pointer is only kept, not copied, and comes back from EndContentRecording; it must stay valid
// until then.
void CSkinParser::BeginContentRecording(Containers::CNamedAttributes* attributes)
{
    if (mContentRecorder)
        return;
    mContentRecorder = std::make_unique<CTemplateParser>(nullptr, "", nullptr);
    Containers::CNamedAttributes definition;
    definition.SetValue("id", "RecordedContent");
    mContentRecorder->BeginDefinition(definition);
    mContentAttributes = attributes;
    // Zero lets BeginNormal record the next element, while the end of the element around the
    // recording still goes past the recorder.
    mContentCounter = 0;
}

// Without a recording, both the result and the attributes are null.
IParsedTemplate* CSkinParser::EndContentRecording(Containers::CNamedAttributes** attributes)
{
    if (!mContentRecorder)
    {
        if (attributes != nullptr)
            *attributes = nullptr;
        return nullptr;
    }
    mContentRecorder->EndDefinition();
    // Uses the id given in BeginContentRecording, and must come before the reset, which destroys
    // the recorder along with its map.
    IParsedTemplate* content = mContentRecorder->GetTemplatesMap().Detach("RecordedContent");
    mContentRecorder.reset();
    if (attributes != nullptr)
        *attributes = mContentAttributes;
    mContentAttributes = nullptr;
    mContentCounter = 0;
    return content;
}

// The caller releases the result, which works on this parser directly and must not outlive it. The
// flags add up: 1 paths, 2 variables, 4 templates, 8 definitions; 3 selects paths and variables.
CSkinParser::CPublicState* CSkinParser::CreatePublicState(int flags)
{
    return new CPublicState(*this, flags);
}

// result stands last in each condition, so a failed write does not keep the later parts from being
// written. DeSerializeFrom reads the parts in this same order.
bool CSkinParser::CPublicState::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool result = true;
    if ((mFlags & 1) != 0)
    {
        result = stream.WriteString("rootFilePath", mParser.mRootFolder.GetString()) && result;
        result = stream.WriteString("currentFile", mParser.mCurrentFile.GetString()) && result;
    }
    if ((mFlags & 8) != 0)
        result = stream.WriteObject("defines", mParser.mDefineParser) && result;
    if ((mFlags & 4) != 0)
        result = stream.WriteObject("templates", mParser.mTemplateParser.GetTemplatesMap()) && result;
    if ((mFlags & 2) != 0)
        result = stream.WriteObject("variables", Serialization::CNamedAttributesSerializer(mParser.mVariables)) &&
                 result;
    return result;
}

// Goes on after a failure and undoes nothing: false can mean that some parts were restored and
// others not. A path that cannot be read keeps its old value.
bool CSkinParser::CPublicState::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    bool result = true;
    if ((mFlags & 1) != 0)
    {
        char* text = nullptr;
        if (stream.ReadString("rootFilePath", text))
            mParser.mRootFolder = Core::CCharString(text, true);
        else
            result = false;
        text = nullptr;
        if (stream.ReadString("currentFile", text))
            mParser.mCurrentFile = Core::CCharString(text, true);
        else
            result = false;
    }
    if ((mFlags & 8) != 0)
        result = stream.ReadObject("defines", mParser.mDefineParser) && result;
    if ((mFlags & 4) != 0)
        result = stream.ReadObject("templates", mParser.mTemplateParser.GetTemplatesMap()) && result;
    if ((mFlags & 2) != 0)
    {
        // Read aside, then set: the parser's other variables stay.
        Containers::CNamedAttributes variables;
        Serialization::CNamedAttributesDeSerializer reader(variables);
        if (stream.ReadObject("variables", reader))
        {
            const auto names = variables.CreateNamesIterator();
            const auto values = variables.CreateValuesIterator();
            // Both iterators walk the same container in step, pairing each name with its value. If
            // the read failed, no variable is set.
            for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
                mParser.SetVariable(names->GetValue(), values->GetValue());
        }
        else
            result = false;
    }
    return result;
}
} // namespace Velmor::AppEngine
