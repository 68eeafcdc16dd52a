#pragma once

namespace Velmor::DataModel
{

/** Named objects that lend an object for one read without making anything writable: a metadata
    that its copies share until one of them is written answers from what they share, where
    GetObject would first give the asker a copy of its own. */
class IReadableNamedObjects
{
public:
    /** A new object offering interfaceId over the named item, or null; the caller's, to read at
        once and release before it asks these objects anything else. */
    virtual void* GetObjectToRead(const char* name, const char* interfaceId) const = 0;
    virtual ~IReadableNamedObjects() = default;
};

} // namespace Velmor::DataModel
