#pragma once

namespace Velmor::Core
{

/** A shared value with a reference count: `const char*` for texts, `I*` or `const I&` for
    objects. The creator holds the first reference; the last Release destroys the item and its
    value. Never destroyed with delete by its users. */
template <class T>
class IRefCountItem
{
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual int GetRefCount() const = 0;
    virtual T GetItem() const = 0;
    virtual T Get() const = 0;
    virtual T GetValue() const = 0;

protected:
    virtual ~IRefCountItem() = default;
};

} // namespace Velmor::Core
