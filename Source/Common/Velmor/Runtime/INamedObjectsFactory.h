#pragma once

namespace Velmor::Containers
{
template <class T>
class IConstValueIterator;
}

namespace Velmor::Runtime
{

/** Hands out objects by name and interface identifier. GetObject answers a new object that the
    caller owns: the pointer is the requested interface (cast from void*), and the caller deletes
    it through that interface. */
class INamedObjectsFactory
{
public:
    static constexpr const char* InterfaceId = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";
    static constexpr const char* InterfaceName = "Runtime::INamedObjectsFactory";

    /** A new object offering interfaceId over the named item, or null. extra is passed through
        to whatever makes the object; callers pass null. */
    virtual void* GetObject(const char* name, const char* interfaceId, void* extra) const = 0;
    virtual bool HasObject(const char* name, const char* interfaceId) const = 0;
    /** A new iterator over the names, owned by the caller, or null. */
    virtual Containers::IConstValueIterator<const char*>* GetNames() const = 0;
    virtual ~INamedObjectsFactory() = default;
};

} // namespace Velmor::Runtime
