#pragma once

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::AppEngine
{
class IParsedTemplateInstance;
class IParserElementHandler;

/** Recorded markup (a template, a REPEAT body, recorded content) that can be replayed. */
class IParsedTemplate
{
public:
    /** A new instance that the caller releases: the template's defaults overridden by the
        parameters, replayed into the handler (not owned). */
    virtual IParsedTemplateInstance* CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                                    IParserElementHandler* handler) = 0;
    /** The instances alive now. */
    virtual int GetInstanceCount() const = 0;
    virtual ~IParsedTemplate() = default;
};
} // namespace Velmor::AppEngine
