// Model and skin markup: the input is cut at each "\n%%\n" into up to four files of a folder
// ("main.xml", the root, then "a.xml", "b.xml", "c.xml" for INCLUDE to name), parsed with small
// budgets on a thread with a 512 KiB stack, as some hosts give, by a parser that writes what it
// does not handle back as XML. When that parse succeeds, its text is parsed again the same way
// and must give the same elements with the same attribute sets (values holding '$' excepted:
// the second pass may substitute them).
#include "Support/FuzzHarness.h"
#include "Velmor/AppEngine/Parsing/CSkinParserToXmlString.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplate.h"
#include "Velmor/AppEngine/Parsing/IParsedTemplateInstance.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Commands/TArgReturnCommand.h"
#include "Velmor/Core/Commands/TReturnCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

using namespace Velmor;

namespace
{
const char* const MarkupFileNames[] = {"main.xml", "a.xml", "b.xml", "c.xml"};

AppEngine::CSkinParser::CLimits FuzzLimits()
{
    AppEngine::CSkinParser::CLimits limits;
    limits.maxElements = 20000;
    limits.maxValueBytes = 8 << 20;
    limits.maxValueLength = 256 << 10;
    limits.maxIncludeDepth = 6;
    limits.maxElementDepth = 40;
    limits.maxDefinitionChain = 16;
    limits.maxTemplateRecursion = 12;
    limits.maxFileBytes = 64 << 10;
    limits.maxAttributeBytes = 4 << 10;
    limits.maxMarkupBytes = 16 << 10;
    return limits;
}

/** The parser of one pass with the handlers a loader would have: COLLECT records its content and
    replays it twice when it ends, N reads a number and expands a text, SAVE carries the parser's
    state to another parser that reads the markup of its "use". */
class CMarkupPass
{
public:
    explicit CMarkupPass(const AppEngine::CSkinParser::CLimits& limits) : mParser(&mLog)
    {
        mParser.SetLimits(limits);
        using Begin = Core::TArgReturnCommand<CMarkupPass, const Containers::IConstNamedAttributes&, bool>;
        using End = Core::TReturnCommand<CMarkupPass, bool>;
        mParser.RegisterElementBeginHandler("COLLECT", new Begin(this, &CMarkupPass::BeginCollect));
        mParser.RegisterElementEndHandler("COLLECT", new End(this, &CMarkupPass::EndCollect));
        mParser.RegisterElementBeginHandler("N", new Begin(this, &CMarkupPass::BeginNumber));
        mParser.RegisterElementBeginHandler("SAVE", new Begin(this, &CMarkupPass::BeginSave));
    }

    AppEngine::CSkinParserToXmlString& Parser() { return mParser; }

private:
    bool BeginCollect(const Containers::IConstNamedAttributes&)
    {
        mParser.BeginContentRecording(nullptr);
        return true;
    }
    bool EndCollect()
    {
        std::unique_ptr<AppEngine::IParsedTemplate> content(mParser.EndContentRecording(nullptr));
        if (!content)
            return true;
        for (const char* index : {"0", "1"})
        {
            Containers::CNamedAttributes parameters;
            parameters.SetValue("i", index);
            std::unique_ptr<AppEngine::IParsedTemplateInstance> instance(content->CreateInstance(parameters, &mParser));
            instance->Play();
        }
        return true;
    }
    bool BeginNumber(const Containers::IConstNamedAttributes& attributes)
    {
        double value = 0;
        const bool read = mParser.GetNumberAttribute(attributes, "v", &value);
        char* text = nullptr;
        mParser.ExpandText(attributes.GetValue("code"), &text);
        delete[] text;
        return read;
    }

    /** The parser's state, carried to another parser that reads a use of everything it holds. */
    bool BeginSave(const Containers::IConstNamedAttributes& attributes)
    {
        Serialization::CMemDataObject stored;
        const std::unique_ptr<AppEngine::CSkinParser::CPublicState> state(mParser.CreatePublicState(15));
        if (!state->SerializeTo(stored))
            Velmor::Fuzz::Fail("Markup", "the public state was not written");
        CoreUtilities::CMemMessageLog log;
        AppEngine::CSkinParser other(&log);
        other.SetLimits(mParser.GetLimits());
        const std::unique_ptr<AppEngine::CSkinParser::CPublicState> copy(other.CreatePublicState(15));
        if (!copy->DeSerializeFrom(stored))
            Velmor::Fuzz::Fail("Markup", "the public state was not read back");
        const char* use = attributes.GetValue("use");
        other.ParseString(use != nullptr ? use : "<E/>");
        return true;
    }

    CoreUtilities::CMemMessageLog mLog;
    AppEngine::CSkinParserToXmlString mParser;
};

struct SElement
{
    std::string name;
    std::map<std::string, std::string> attributes;
};

/** The lines the writer makes: "<name a=\"v\" ...>" opens, "</name>" closes. */
std::vector<SElement> ReadLines(const std::string& text)
{
    std::vector<SElement> elements;
    std::size_t position = 0;
    while (position < text.size())
    {
        const std::size_t end = text.find('\n', position);
        const std::string_view line(text.data() + position, (end == std::string::npos ? text.size() : end) - position);
        position = end == std::string::npos ? text.size() : end + 1;
        SElement element;
        if (line.size() < 3 || line.front() != '<' || line.back() != '>')
            Velmor::Fuzz::Fail("Markup", "a written line is no tag");
        std::string_view inner = line.substr(1, line.size() - 2);
        const std::size_t space = inner.find(' ');
        element.name = std::string(inner.substr(0, space));
        inner = space == std::string_view::npos ? std::string_view() : inner.substr(space + 1);
        while (!inner.empty())
        {
            const std::size_t equals = inner.find("=\"");
            const std::size_t close = equals == std::string_view::npos ? equals : inner.find('"', equals + 2);
            if (close == std::string_view::npos)
                Velmor::Fuzz::Fail("Markup", "a written attribute is not quoted");
            element.attributes[std::string(inner.substr(0, equals))] =
                std::string(inner.substr(equals + 2, close - equals - 2));
            inner = close + 1 < inner.size() ? inner.substr(close + 2) : std::string_view();
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

void CompareWritten(const std::string& first, const std::string& second)
{
    const std::vector<SElement> a = ReadLines(first);
    const std::vector<SElement> b = ReadLines(second);
    if (a.size() != b.size())
        Velmor::Fuzz::Fail("Markup", "the second pass wrote another number of elements");
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].name != b[i].name || a[i].attributes.size() != b[i].attributes.size())
            Velmor::Fuzz::Fail("Markup", "the second pass wrote another element");
        for (const auto& [name, value] : a[i].attributes)
        {
            const auto found = b[i].attributes.find(name);
            if (found == b[i].attributes.end())
                Velmor::Fuzz::Fail("Markup", "the second pass lost an attribute");
            if (value != found->second && value.find('$') == std::string::npos)
                Velmor::Fuzz::Fail("Markup", "the second pass changed a value");
        }
    }
}

struct SJob
{
    std::string folder;
    bool version11 = false; // the files declare XML 1.1, whose names and references 1.0 refuses
};

/** Writes that XML 1.0 cannot read back: a reference to a control character, or a prefixed name
    whose namespace was declared on a directive, which leaves no tag. */
bool WritesOnlyXML10(const std::string& written)
{
    for (std::size_t at = written.find("&#x"); at != std::string::npos; at = written.find("&#x", at + 3))
    {
        const std::string code = written.substr(at + 3, 3);
        if (code != "09;" && code != "0A;" && code != "0D;")
            return false;
    }
    for (const SElement& element : ReadLines(written))
    {
        if (element.name.find(':') != std::string::npos)
            return false;
        for (const auto& attribute : element.attributes)
            if (attribute.first.find(':') != std::string::npos)
                return false;
    }
    return true;
}

void* RunPasses(void* argument)
{
    const SJob& job = *static_cast<const SJob*>(argument);
    std::string written;
    {
        CMarkupPass pass(FuzzLimits());
        if (!pass.Parser().ParseFile((job.folder + "/main.xml").c_str()))
            return nullptr;
        written = pass.Parser().GetOutput().GetString();
    }
    if (written.empty() || (!job.version11 && !WritesOnlyXML10(written)))
        return nullptr;
    // The second pass reads the text as one document, with room for what substitution adds.
    AppEngine::CSkinParser::CLimits limits = FuzzLimits();
    limits.maxElements += 2;
    limits.maxValueBytes *= 16;
    limits.maxValueLength = 64 << 20;
    CMarkupPass pass(limits);
    const std::string wrapped =
        std::string(job.version11 ? "<?xml version='1.1'?>" : "") + "<FUZZ_WRAPPER>" + written + "</FUZZ_WRAPPER>";
    if (!pass.Parser().ParseString(wrapped.c_str()))
        Velmor::Fuzz::Fail("Markup", "the written markup does not parse again");
    const std::string second = pass.Parser().GetOutput().GetString();
    const std::string open = "<FUZZ_WRAPPER>\n";
    const std::string close = "</FUZZ_WRAPPER>\n";
    if (second.size() < open.size() + close.size() || second.compare(0, open.size(), open) != 0 ||
        second.compare(second.size() - close.size(), close.size(), close) != 0)
        Velmor::Fuzz::Fail("Markup", "the second pass lost its wrapper");
    CompareWritten(written, second.substr(open.size(), second.size() - open.size() - close.size()));
    return nullptr;
}

const std::string& MarkupFolder()
{
    static const std::string folder = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("velmor-fuzz-markup-" + std::to_string(::getpid()))).string();
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        return path;
    }();
    return folder;
}
} // namespace

VELMOR_FUZZ_TARGET(Markup)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    SJob job{MarkupFolder()};
    std::size_t position = 0;
    int versions11 = 0;
    int files = 0;
    for (const char* name : MarkupFileNames)
    {
        const std::string path = job.folder + "/" + name;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        if (position > input.size())
            continue;
        std::size_t end = input.find("\n%%\n", position);
        if (name == MarkupFileNames[3] || end == std::string_view::npos)
            end = input.size();
        const std::string_view text = input.substr(position, end - position);
        ++files;
        if (text.substr(0, 5) == "<?xml" && text.substr(0, text.find('>')).find("1.1") != std::string_view::npos)
            ++versions11;
        if (std::FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(input.data() + position, 1, end - position, file);
            std::fclose(file);
        }
        position = end + 4;
    }

    if (versions11 != 0 && versions11 != files)
        return 0; // one document cannot hold both versions' texts
    job.version11 = versions11 != 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, &RunPasses, &job) == 0)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return 0;
}
