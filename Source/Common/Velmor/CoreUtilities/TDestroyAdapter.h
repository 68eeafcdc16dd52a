#pragma once

#include "Velmor/Core/Ownership/IDestroy.h"

namespace Velmor::CoreUtilities
{

/** Lets an owner of IDestroy objects own an object of any type: deleting the adapter deletes
    the object through T (its virtual destructor when T is an interface). Null is allowed. */
template <class T>
class TDestroyAdapter final : public Core::IDestroy
{
public:
    explicit TDestroyAdapter(T* object) noexcept : mObject(object) {}
    ~TDestroyAdapter() override { delete mObject; }
    TDestroyAdapter(const TDestroyAdapter&) = delete;
    TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;

    T* Get() const noexcept { return mObject; }

private:
    T* mObject;
};

} // namespace Velmor::CoreUtilities
