#pragma once

#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace Velmor::AppEngine
{

/** Binds a target to the model object named by an id when the model is complete: Execute looks
    the id up as TObject (reporting a missing or mistyped object to the dictionary's log), hands
    it to the target's connect operation and answers whether it did. The dictionary and the target
    are borrowed and must outlive the command; the id is copied. The connect operation is any
    member function of Target (or of a base) taking TObject by pointer or by reference; what it
    answers is ignored. */
template <class Target, class TObject>
class TConnectByRefCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    template <class Method>
    TConnectByRefCommand(const IConstAppObjectsDictionary& objects, Target& target, Method connect, const char* id)
        : mObjects(&objects)
    {
        mConnect = [&target, connect](TObject& object) {
            if constexpr (std::is_invocable_v<Method, Target&, TObject*>)
                (void)std::invoke(connect, target, &object);
            else
                (void)std::invoke(connect, target, object);
        };
        if (id != nullptr)
        {
            const std::size_t size = std::strlen(id) + 1;
            mId = std::make_unique<char[]>(size);
            std::memcpy(mId.get(), id, size);
        }
    }

    bool Execute() override
    {
        TObject* object = FindAppObject<TObject>(*mObjects, mId.get(), true);
        if (object == nullptr)
            return false;
        mConnect(*object);
        return true;
    }

private:
    const IConstAppObjectsDictionary* mObjects;
    std::function<void(TObject&)> mConnect;
    std::unique_ptr<char[]> mId;
};

} // namespace Velmor::AppEngine
