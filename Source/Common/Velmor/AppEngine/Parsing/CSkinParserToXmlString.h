#pragma once

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Core/Text/CCharString.h"

namespace Velmor::AppEngine
{
/** A parser that writes the preprocessed markup back as XML text: every element without a handler
    becomes an opening and a closing tag on lines of their own, with its attributes escaped (in the
    attribute set's order). Directives act and leave no tag; text content is not kept. */
class CSkinParserToXmlString : public CSkinParser
{
public:
    using CSkinParser::CSkinParser;

    const Core::CCharString& GetOutput() const { return mOutput; }
    void ClearOutput() { mOutput = ""; }

protected:
    bool DispatchElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes,
                              bool& handled) override;
    bool DispatchElementEnd(const char* name, bool& handled) override;

private:
    Core::CCharString mOutput;
};
} // namespace Velmor::AppEngine
