#pragma once

namespace Velmor::Core
{

/** The root of objects that an owner keeps only to delete them later, whatever they are. */
class IDestroy
{
public:
    virtual ~IDestroy() = default;
};

} // namespace Velmor::Core
