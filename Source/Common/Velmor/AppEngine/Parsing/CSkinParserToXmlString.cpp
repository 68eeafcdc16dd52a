/*
 * Lets the base class run its handlers first, then appends a tag to mOutput for each element left
 * unhandled. Neither method clears mOutput, so the text of successive parses accumulates until
 * ClearOutput is called.
 */
#include "Velmor/AppEngine/Parsing/CSkinParserToXmlString.h"

#include "Velmor/CoreUtilities/TextCodecs.h"

namespace Velmor::AppEngine
{
bool CSkinParserToXmlString::DispatchElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes,
                                                  bool& handled)
{
    const bool result = CSkinParser::DispatchElementBegin(name, attributes, handled);
    if (!handled)
    {
        mOutput.Append("<", false);
        mOutput.Append(name, false);
        const auto names = attributes.CreateNamesIterator();
        const auto values = attributes.CreateValuesIterator();
        for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        {
            mOutput.Append(" ", false);
            mOutput.Append(names->GetValue(), false);
            mOutput.Append("=\"", false);
            // Values stand between double quotes, so an unescaped quote or ampersand would break
            // the markup. Element and attribute names are written as they are.
            const Core::CCharString escaped(CoreUtilities::EscapeXMLText(values->GetValue()), true);
            mOutput.Append(escaped, false);
            mOutput.Append("\"", false);
        }
        mOutput.Append(">\n", false);
    }
    // The element now counts as handled either way, but the base class's result is passed on, so a
    // failing handler still shows.
    handled = true;
    return result;
}

bool CSkinParserToXmlString::DispatchElementEnd(const char* name, bool& handled)
{
    const bool result = CSkinParser::DispatchElementEnd(name, handled);
    // An element whose begin a handler took wrote no opening tag, so it gets no closing one.
    if (!handled && !HasBeginHandler(name))
    {
        mOutput.Append("</", false);
        mOutput.Append(name, false);
        mOutput.Append(">\n", false);
    }
    handled = true;
    return result;
}
} // namespace Velmor::AppEngine
