// The skin language: one row per element, bound to the build state pass by pass.

#include "Velmor/AppEngine/SkinUI/Detail/SkinElements.h"

#include "Velmor/AppEngine/CSkinParser.h"

namespace Velmor::AppEngine::Detail
{

namespace
{

// Containers refer to no model object, and a parse-pass begin without its pre-parse entry would
// leave an element's ids uncollected: each row names its pre-parse entry or says it has none.
constexpr SSkinElement kSkinElements[] = {
    {"COLUMN", kNoSkinPreParse, &BeginColumn, &EndElementLevel},
    {"ROW", kNoSkinPreParse, &BeginRow, &EndElementLevel},
    {"CELL", kNoSkinPreParse, &BeginCell, &EndElementLevel},
    {"LAYER_STACK", kNoSkinPreParse, &BeginLayerStack, &EndElementLevel},
    {"TABLE", kNoSkinPreParse, &BeginTable, &EndTable},
    {"TABLE_ROW", kNoSkinPreParse, &BeginTableRow, &EndTableRow},
    // Takes part in drag and drop only, which is not built yet.
    {"WIDGET", kNoSkinPreParse, &BeginWidget, &EndWidget},
};

class CSkinElementBegin final : public CSkinParser::BeginCommand
{
public:
    CSkinElementBegin(SkinElementBegin entry, CSkinBuildState& state) : mEntry(entry), mState(state) {}
    bool Execute(const SkinAttributes& attributes) override { return mEntry(attributes, mState); }

private:
    SkinElementBegin mEntry;
    CSkinBuildState& mState;
};

class CSkinElementEnd final : public CSkinParser::EndCommand
{
public:
    CSkinElementEnd(SkinElementEnd entry, CSkinBuildState& state) : mEntry(entry), mState(state) {}
    bool Execute() override { return mEntry(mState); }

private:
    SkinElementEnd mEntry;
    CSkinBuildState& mState;
};

} // namespace

std::span<const SSkinElement> SkinElements()
{
    return kSkinElements;
}

void RegisterSkinParseElements(CSkinParser& parser, CSkinBuildState& state)
{
    for (const SSkinElement& element : kSkinElements)
    {
        if (element.begin != nullptr)
            parser.RegisterElementBeginHandler(element.name, new CSkinElementBegin(element.begin, state));
        if (element.end != nullptr)
            parser.RegisterElementEndHandler(element.name, new CSkinElementEnd(element.end, state));
    }
}

void RegisterSkinPreParseElements(CSkinParser& parser, CSkinBuildState& state)
{
    for (const SSkinElement& element : kSkinElements)
        if (element.preParse.begin != nullptr)
            parser.RegisterElementBeginHandler(element.name, new CSkinElementBegin(element.preParse.begin, state));
}

} // namespace Velmor::AppEngine::Detail
