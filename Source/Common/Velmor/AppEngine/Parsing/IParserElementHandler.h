#pragma once

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::AppEngine
{
/** Receives markup elements one by one: from the XML reader, or replayed from recorded markup.
    Both answer whether the element was handled; false fails the parse but reading goes on. */
class IParserElementHandler
{
public:
    virtual bool OnElementBegin(const char* name, const Containers::IConstNamedAttributes& attributes) = 0;
    virtual bool OnElementEnd(const char* name) = 0;
    virtual ~IParserElementHandler() = default;
};
} // namespace Velmor::AppEngine
