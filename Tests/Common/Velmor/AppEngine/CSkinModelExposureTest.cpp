/*
 * Tests the set of object ids a model exposes. Ids and wildcard patterns are added first. The set
 * is then asked about single ids, or lists its whole content with a leading prefix exchanged for
 * another.
 */
#include "Velmor/AppEngine/CSkinModelExposure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Velmor::AppEngine::CSkinModelExposure;

namespace
{

// Copies each id into a string, so the tests do not depend on how long the passed pointer stays
// valid.
class CCollect final : public Velmor::Core::TIArgCommand<const char*>
{
public:
    void Execute(const char* id) override { ids.emplace_back(id); }
    std::vector<std::string> ids;
};

} // namespace

TEST(CSkinModelExposure, IncludesIdsPrefixesWildcardsAndBracketedIndices)
{
    // Adding a dotted id also includes its parents, but only at whole name parts: dsp.input[*]
    // brings in dsp and dsp.input, not dsp.inp. Empty brackets in an added id accept an index, so
    // a.b[].c includes a.b[7].c.
    const struct
    {
        const char* added;
        const char* id;
        bool included;
    } cases[] = {
        {"dsp.input[*]", "dsp", true},
        {"dsp.input[*]", "dsp.input", true},
        {"dsp.input[*]", "dsp.input[]", true},
        {"dsp.input[*]", "dsp.input[3]", true},
        {"dsp.input[*]", "dsp.input[12]", true},
        {"dsp.input[*]", "dsp.input3", false},
        {"dsp.input[*]", "dsp.inp", false},
        {"a.b[].c", "a.b", true},
        {"a.b[].c", "a.b[7].c", true},
        {"a.b[].c", "a.b[7].d", false},
        {"meters.*", "meters", true},
        {"meters.*", "meters.peak", true},
        {"meters.*", "meters", true},
        {"meters.*", "Meters.peak", false},
        {"meters.*", "metersX", false},
        {"gain.?", "gain.a", true},
        {"gain.?", "gain.ab", false},
        {"a[]", "a[1", false}, // no closing bracket: only "a[1" itself is tested
        {"a[1", "a[1", true},
        {"x", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.added) + " / " + c.id);
        CSkinModelExposure exposure;
        exposure.AddObjectId(c.added);
        EXPECT_EQ(exposure.IsObjectIdIncluded(c.id), c.included);
    }
    CSkinModelExposure empty;
    EXPECT_FALSE(empty.IsObjectIdIncluded(nullptr));
    empty.AddObjectId(nullptr);
    empty.AddObjectId("");
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CSkinModelExposure, EnumeratesIdsThenSortedPatternsWithThePrefixReplaced)
{
    CSkinModelExposure exposure;
    exposure.AddObjectId("dsp.gain");
    exposure.AddObjectId("dspx");
    exposure.AddObjectId("dsp.z*");
    exposure.AddObjectId("dsp.a*");

    // The prefix is exchanged only where a dot follows it: dsp.gain becomes gui.gain, while dsp
    // itself and dspx stay as they are. A null replacement drops the prefix along with its dot.
    const struct
    {
        const char* replacement;
        std::vector<std::string> ids;
        std::vector<std::string> patterns;
    } cases[] = {
        {"gui", {"dsp", "dspx", "gui.gain"}, {"gui.a*", "gui.z*"}},
        {nullptr, {"dsp", "dspx", "gain"}, {"a*", "z*"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.replacement != nullptr ? c.replacement : "null");
        CCollect collect;
        exposure.EnumerateObjectIds(collect, "dsp", c.replacement);
        ASSERT_EQ(collect.ids.size(), 5u);
        // The three plain ids come in no promised order and are sorted before comparing. The
        // patterns after them are compared as delivered, which proves their order, as z was added
        // before a.
        std::vector<std::string> ids(collect.ids.begin(), collect.ids.begin() + 3);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(std::vector<std::string>(collect.ids.begin() + 3, collect.ids.end()), c.patterns);
    }

    exposure.ClearExposure();
    EXPECT_FALSE(exposure.IsObjectIdIncluded("dsp"));
}
