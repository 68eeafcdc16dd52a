#pragma once

namespace Velmor::Containers
{
class IConstNamedAttributes;
}
namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::AppEngine
{

class ICustomAction;

/** Makes the custom actions of one type from the attributes of their ACTION elements. */
class ICustomActionFactory
{
public:
    /** Answers the previous log; not owned. */
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    /** A new action owned by the caller, or null when the attributes allow none. */
    virtual ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const = 0;
    virtual ~ICustomActionFactory() = default;
};

} // namespace Velmor::AppEngine
