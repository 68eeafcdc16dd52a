#pragma once

namespace Velmor::Runtime
{

/** Run-time description of an interface: a readable name (description only, never looked up)
    and the interface identifier that every lookup uses. */
class IRTTypeInfo
{
public:
    virtual const char* GetTypeName() const = 0;
    virtual const char* GetTypeId() const = 0;
    virtual ~IRTTypeInfo() = default;
};

} // namespace Velmor::Runtime
