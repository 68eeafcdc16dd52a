#include "Velmor/Views/SkinUI/Detail/SkinElements.h"

#include "../SkinUITestSupport.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

using Detail::SkinElements;
using Detail::SSkinElement;

// A row that leaves its pre-parse entry out would build elements whose ids were never required;
// a name given twice, or one the model language also has, would leave only one row registered.
TEST(SkinElements, EveryRowNamesItsPreParseEntryOrSaysItHasNoneAndNamesAreUnique)
{
    std::set<std::string> modelNames;
    for (const auto& element : AppEngine::Detail::ModelElements())
        modelNames.insert(element.name);
    std::set<std::string> names;
    for (const SSkinElement& element : SkinElements())
    {
        ASSERT_NE(element.name, nullptr);
        SCOPED_TRACE(element.name);
        EXPECT_TRUE(names.insert(element.name).second) << "given twice";
        EXPECT_EQ(modelNames.count(element.name), 0u) << "also a model element";
        EXPECT_STRNE(element.name, "SKIN");
        if (element.preParse.none)
            EXPECT_EQ(element.preParse.begin, nullptr) << "says it has no pre-parse entry but names one";
        else
            EXPECT_NE(element.preParse.begin, nullptr) << "names no pre-parse entry and does not say it has none";
        EXPECT_NE(element.begin, nullptr) << "a build-pass row without a begin";
    }
}

// Each pass's handlers are exactly the table's entries of that pass, beside the model language's.
TEST(SkinElements, EachPassRegistersTheRowsOfThatPass)
{
    CSkinHost host(EHost::LightOnly);
    // The factory's constructor registers the build pass.
    for (const SSkinElement& element : SkinElements())
        EXPECT_TRUE(host.mParser.HasBeginHandler(element.name)) << "build pass, " << element.name;
    EXPECT_TRUE(host.mParser.HasBeginHandler("PARAM"));
    host.mParser.ResetElementHandlers();
    host.mFactory.GetElementsHandler().RegisterPreParseElements();
    for (const SSkinElement& element : SkinElements())
        EXPECT_EQ(host.mParser.HasBeginHandler(element.name), element.preParse.begin != nullptr)
            << "pre-parse pass, " << element.name;
    EXPECT_TRUE(host.mParser.HasBeginHandler("PARAM"));
}

// An id naming nothing is reported at the link stage with the id, and the link stage fails the
// load, as for every connected element; the element itself was built.
TEST(SkinElements, AnIdNamingNothingIsReportedAndFailsTheLoad)
{
    const char* const elements[] = {
        "<TEXT_EDIT_BOX string_id='missing'/>",
        "<PARAM_TEXT_EDIT_BOX param_id='missing'/>",
        "<PARAM_TEXT_CONTROL param_id='missing'/>",
        "<INVISIBLE_PARAM_BUTTON param_id='missing' width='5' height='5'/>",
        "<WIDGET width='5' height='5'><PARAM_TOOLTIP param_id='missing'/></WIDGET>",
        "<WIDGET width='5' height='5'><TOOLTIP string_id='missing'/></WIDGET>",
    };
    for (const char* element : elements)
    {
        SCOPED_TRACE(element);
        CSkinHost host(EHost::LightOnly);
        std::size_t built = 0;
        host.mParser.mOnEnd = [&](const std::string&) { built = host.mSkinUI.RegistrationCount(); };
        const std::string skin = std::string("<SKIN>") + element + "</SKIN>";
        EXPECT_FALSE(host.mFactory.LoadFromString(skin.c_str(), nullptr));
        EXPECT_NE(host.Log().find("E:missing: Unknown identifier (object does not exist)."), std::string::npos)
            << host.Log();
        EXPECT_GT(built, 0u) << "built before the link stage";
        EXPECT_EQ(host.mSkinUI.RegistrationCount(), 0u) << "a failed load keeps nothing";
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
