#include "Velmor/AppEngine/Detail/ModelElements.h"

#include "../ModelFileFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Velmor;
using AppEngine::Detail::ModelElements;
using AppEngine::Detail::SModelElement;
using ModelElementsTest = AppEngine::Testing::CModelFileTest;

namespace
{

class CHandlersParser : public AppEngine::CSkinParser
{
public:
    using CSkinParser::CSkinParser;
    using CSkinParser::HasBeginHandler;
};

// A row that leaves its pre-parse entry out would create its objects without the ids they refer
// to ever being required; a name given twice would leave only one of the two rows registered.
TEST(ModelElements, EveryRowNamesItsPreParseEntryOrSaysItHasNoneAndNamesAreUnique)
{
    std::set<std::string> names;
    for (const SModelElement& element : ModelElements())
    {
        ASSERT_NE(element.name, nullptr);
        SCOPED_TRACE(element.name);
        EXPECT_NE(*element.name, '\0');
        EXPECT_TRUE(names.insert(element.name).second) << "given twice";
        if (element.preParse.none)
            EXPECT_TRUE(element.preParse.begin == nullptr && element.preParse.end == nullptr)
                << "says it has no pre-parse entry but names one";
        else
            EXPECT_NE(element.preParse.begin, nullptr) << "names no pre-parse entry and does not say it has none";
        // An end without a begin never runs in a pass: the parser skips the unknown element whole.
        EXPECT_TRUE(element.preParse.end == nullptr || element.preParse.begin != nullptr);
        EXPECT_TRUE(element.end == nullptr || element.begin != nullptr);
        EXPECT_TRUE(element.begin != nullptr || element.preParse.begin != nullptr) << "does nothing in either pass";
    }
}

// Each pass's handlers are exactly the table's entries of that pass, nothing of the other pass.
TEST_F(ModelElementsTest, EachPassRegistersTheRowsOfThatPass)
{
    CHandlersParser handlers(&log);
    // The factory's constructor registers the parse pass.
    AppEngine::CSkinModelFactory bound(&log, &handlers, &model, nullptr);
    for (const SModelElement& element : ModelElements())
        EXPECT_EQ(handlers.HasBeginHandler(element.name), element.begin != nullptr) << "parse pass, " << element.name;
    handlers.ResetElementHandlers();
    bound.RegisterModelPreParseElements();
    for (const SModelElement& element : ModelElements())
        EXPECT_EQ(handlers.HasBeginHandler(element.name), element.preParse.begin != nullptr)
            << "pre-parse pass, " << element.name;
}

} // namespace
