// The markup front end against plain readers of the same bytes: a 1 MB file of plain elements
// (five attributes each) through the preprocessor to counting handlers, beside a SAX2 pass of the
// XML library with an empty handler and tinyxml2's document parse; then template uses and a
// REPEAT against the same elements written out.
#include "Support/RatioReporter.h"
#include "Support/XercesReference.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Core/Commands/TArgReturnCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace Velmor;

namespace
{
// The size is tested before each element is added, so the text passes the requested size by less
// than one element plus the closing tag. The ids count up from e0 and do not repeat.
std::string PlainElements(std::size_t bytes)
{
    std::string xml = "<R>\n";
    for (int i = 0; xml.size() < bytes; ++i)
    {
        const std::string n = std::to_string(i);
        xml += "<E id=\"e" + n + "\" x=\"" + n + "\" y=\"12.5\" label=\"Element number " + n +
               "\" color=\"#a0b0c0\"/>\n";
    }
    return xml + "</R>\n";
}

std::string WrittenOut(int count, const char* element)
{
    std::string xml = "<R>\n";
    for (int i = 0; i < count; ++i)
    {
        std::string line = element;
        // Searches from the start again after each replacement until no placeholder is left;
        // digits cannot form a new one, so the loop ends. The 7 is the length of $index$. With i =
        // 12, x$index$ becomes x12 and $index$.5 becomes 12.5.
        for (std::size_t at; (at = line.find("$index$")) != std::string::npos;)
            line.replace(at, 7, std::to_string(i));
        xml += line + "\n";
    }
    return xml + "</R>\n";
}

// Built on first use and then shared, so the parser and both references read identical bytes. The
// target of 1 << 20 is 1,048,576 bytes.
const std::string& OneMegabyte()
{
    static const std::string xml = PlainElements(1 << 20);
    return xml;
}

// A plain text search, valid for the text of PlainElements, where "<E" occurs just at the start of
// an element. The 1 added at the end stands for the root R.
std::int64_t CountElements(const std::string& xml)
{
    std::int64_t count = 0;
    for (std::size_t at = xml.find("<E"); at != std::string::npos; at = xml.find("<E", at + 2))
        ++count;
    return count + 1;
}

class CCounter
{
public:
    // The lookup gives the handler a little real work, and DoNotOptimize keeps its result alive. R
    // and the elements of the template and REPEAT texts have no x, so there the lookup is for an
    // absent name.
    bool Count(const Containers::IConstNamedAttributes& attributes)
    {
        benchmark::DoNotOptimize(attributes.GetValue("x"));
        ++elements;
        return true;
    }
    std::int64_t elements = 0;
};

void ParseWithCounters(benchmark::State& state, const std::string& xml)
{
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParser parser(&log);
    CCounter counter;
    // The names share one counter, so the root is included in the total: the written-out template
    // text gives 100,001, not 100,000.
    for (const char* name : {"R", "E", "F"})
        parser.RegisterElementBeginHandler(
            name, new Core::TArgReturnCommand<CCounter, const Containers::IConstNamedAttributes&, bool>(
                      &counter, &CCounter::Count));
    for (auto _ : state)
    {
        // Reset for each pass, so the value left after the loop is that of a single parse. The
        // item count below multiplies it by the iterations and relies on this.
        counter.elements = 0;
        if (!parser.ParseString(xml.c_str()))
            state.SkipWithError("the parse failed");
    }
    // These are the bytes of the text as handed in, before a template or REPEAT is expanded.
    // Between such a text and its written-out form, compare the times or the items, not the byte
    // rates.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
    state.SetItemsProcessed(state.iterations() * counter.elements);
    state.counters["elements"] = static_cast<double>(counter.elements);
}

void BM_SkinParser_1MB(benchmark::State& state)
{
    ParseWithCounters(state, OneMegabyte());
}
BENCHMARK(BM_SkinParser_1MB)->Unit(benchmark::kMillisecond);

void BM_Ref_XercesSAX2_1MB(benchmark::State& state)
{
    const std::string& xml = OneMegabyte();
    VelmorBench::RunXercesSAX2(state, xml);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
    // The reference reports no element count of its own, so the number is taken from the text.
    state.SetItemsProcessed(state.iterations() * CountElements(xml));
}
BENCHMARK(BM_Ref_XercesSAX2_1MB)->Unit(benchmark::kMillisecond);

void BM_Ref_TinyXml2_1MB(benchmark::State& state)
{
    const std::string& xml = OneMegabyte();
    for (auto _ : state)
    {
        // A new document per pass, so building its tree and freeing it both fall inside the
        // timing.
        tinyxml2::XMLDocument document;
        if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("the parse failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
    state.SetItemsProcessed(state.iterations() * CountElements(xml));
}
BENCHMARK(BM_Ref_TinyXml2_1MB)->Unit(benchmark::kMillisecond);

// 10,000 uses of a template of ten elements, and the 100,000 elements written out.
void BM_TemplateUses(benchmark::State& state)
{
    std::string xml = "<R><TEMPLATE id=\"T\" p=\"0\">";
    for (int i = 0; i < 10; ++i)
        xml += "<E a=\"$p$\" b=\"" + std::to_string(i) + "\"/>";
    xml += "</TEMPLATE>\n";
    // A use with p="7" stands for ten elements with a="7" and b from 0 to 9, the same ones the
    // reference writes for i = 7. The text is put together before the loop and is not timed.
    for (int i = 0; i < 10000; ++i)
        xml += "<T p=\"" + std::to_string(i) + "\"/>\n";
    ParseWithCounters(state, xml + "</R>");
}
BENCHMARK(BM_TemplateUses)->Unit(benchmark::kMillisecond);

void BM_Ref_TemplateWrittenOut(benchmark::State& state)
{
    std::string xml = "<R>\n";
    for (int i = 0; i < 10000; ++i)
        for (int j = 0; j < 10; ++j)
            xml += "<E a=\"" + std::to_string(i) + "\" b=\"" + std::to_string(j) + "\"/>\n";
    ParseWithCounters(state, xml + "</R>");
}
BENCHMARK(BM_Ref_TemplateWrittenOut)->Unit(benchmark::kMillisecond);

// A REPEAT of 10,000 iterations substituting the index in three attributes.
const char* const RepeatedElement = "<E a=\"$index$\" b=\"x$index$\" c=\"$index$.5\"/>";

void BM_Repeat(benchmark::State& state)
{
    // The element is the constant that WrittenOut also expands, so a change to it reaches both
    // sides. The count of 10000 has to be kept equal to the one in the reference by hand.
    ParseWithCounters(state, std::string("<R><REPEAT count=\"10000\">") + RepeatedElement + "</REPEAT></R>");
}
BENCHMARK(BM_Repeat)->Unit(benchmark::kMillisecond);

void BM_Ref_RepeatWrittenOut(benchmark::State& state)
{
    ParseWithCounters(state, WrittenOut(10000, RepeatedElement));
}
BENCHMARK(BM_Ref_RepeatWrittenOut)->Unit(benchmark::kMillisecond);

// The strings must equal the function names given to BENCHMARK. && stops at the first AddRatio
// that returns false, and the pairs after it are then not added.
const bool ratios = VelmorBench::AddRatio("markup parser / XML library SAX2, 1 MB", "BM_SkinParser_1MB",
                                          "BM_Ref_XercesSAX2_1MB") &&
                    VelmorBench::AddRatio("markup parser / tinyxml2 document, 1 MB", "BM_SkinParser_1MB",
                                          "BM_Ref_TinyXml2_1MB") &&
                    VelmorBench::AddRatio("template uses / elements written out", "BM_TemplateUses",
                                          "BM_Ref_TemplateWrittenOut") &&
                    VelmorBench::AddRatio("REPEAT / elements written out", "BM_Repeat", "BM_Ref_RepeatWrittenOut");
} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
