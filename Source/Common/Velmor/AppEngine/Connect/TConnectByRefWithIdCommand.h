#pragma once

#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IConstAppObjectsDictionary.h"
#include "Velmor/AppEngine/TParametrizedCaptureObject.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"

#include <string>
#include <type_traits>
#include <unordered_set>

namespace Velmor::AppEngine
{

/** Binds a target to the model object named by an id, handing the target a name with it (the
    bind name, or the id when there is none): the formula objects bind their variables this way.
    A formula object is never bound to itself or to an object that already depends on it: that
    binding is refused with an error naming the id, and the variable keeps its unbound value.
    The dictionary and the target are borrowed. */
template <class TTarget, class TSource>
class TConnectByRefWithIdCommand final : public Core::TIReturnCommand<bool>
{
public:
    using Member = void (TTarget::*)(const char*, TSource&);

    TConnectByRefWithIdCommand(const IConstAppObjectsDictionary& objects, TTarget& target, Member member,
                               const char* id, const char* bindName = nullptr)
        : mObjects(objects), mTarget(target), mMember(member), mId(id != nullptr ? id : ""), mHasId(id != nullptr),
          mBindName(bindName != nullptr ? bindName : ""), mHasBindName(bindName != nullptr)
    {
    }

    bool Execute() override
    {
        TSource* object = FindAppObject<TSource>(mObjects, mHasId ? mId.c_str() : nullptr, true);
        if (object == nullptr)
            return false;
        if constexpr (std::is_base_of_v<IFormulaVariables, TTarget>)
        {
            const void* target = dynamic_cast<const void*>(&mTarget);
            std::unordered_set<const void*> visited;
            const auto* formula = dynamic_cast<const IFormulaVariables*>(object);
            if (dynamic_cast<const void*>(object) == target ||
                (formula != nullptr && formula->DependsOn(target, visited)))
            {
                if (Core::IMessageLog* log = mObjects.GetMessageLog())
                    log->Log(0, (mId + ": a formula cannot use itself, the variable stays unbound.").c_str(), 0);
                return false;
            }
        }
        (mTarget.*mMember)(mHasBindName ? mBindName.c_str() : mId.c_str(), *object);
        return true;
    }

private:
    const IConstAppObjectsDictionary& mObjects;
    TTarget& mTarget;
    Member mMember;
    std::string mId;
    bool mHasId;
    std::string mBindName;
    bool mHasBindName;
};

} // namespace Velmor::AppEngine
