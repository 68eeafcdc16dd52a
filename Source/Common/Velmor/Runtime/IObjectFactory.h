#pragma once

namespace Velmor::Runtime
{

/** Creates objects of the classes it knows, by class identifier and interface identifier. */
class IObjectFactory
{
public:
    /** A new object seen as the requested interface (the caller owns it), or null. */
    virtual void* CreateObject(const char* classId, const char* interfaceId) = 0;
    virtual ~IObjectFactory() = default;
    /** Destroys an object this factory created (given as the interface it was created for). */
    virtual bool DestroyObject(const char* classId, void* object) = 0;
};

} // namespace Velmor::Runtime
