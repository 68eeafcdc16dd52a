#pragma once

#include "Velmor/Runtime/IObjectFactory.h"
#include "Velmor/Runtime/TypeIds.h"

namespace Velmor::Runtime
{

/** The stateless factory of class C offered as interface I. Registered as a function-local
    static by the code that defines C (see RegisterClass in CObjectsFactory.h). */
template <class C, class I>
class TObjectFactory final : public IObjectFactory
{
public:
    void* CreateObject(const char* classId, const char* interfaceId) override
    {
        if (!AreIdsEqual(classId, TTypeIds<C>::GetClassId()) ||
            !AreIdsEqual(interfaceId, TTypeIds<I>::GetInterfaceId()))
            return nullptr;
        I* object = new C();
        return object;
    }

    bool DestroyObject(const char* classId, void* object) override
    {
        if (!AreIdsEqual(classId, TTypeIds<C>::GetClassId()))
            return false;
        delete static_cast<I*>(object);
        return true;
    }
};

} // namespace Velmor::Runtime
