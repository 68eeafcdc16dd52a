#pragma once

#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Runtime/IConstDynamicObjectsDictionary.h"

#include <optional>
#include <string>

namespace Velmor::DataModel
{
class IObjectsGroup;
}

namespace Velmor::AppEngine
{

/** Keeps a group's pattern member in step with a registry: every object whose id matches the
    pattern ("*" any run, "?" one character, case-sensitive, whole id) is a member, now and as
    objects come and go, under the alias with each "*" replaced by what the pattern's "*" of the
    same rank matched. Registry and group are borrowed until Disconnect. One thread. */
class CGroupModelListener final : public Core::IDisconnect
{
public:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

    /** alias null or empty: the pattern serves as alias. */
    CGroupModelListener(Runtime::IConstDynamicObjectsDictionary& registry, DataModel::IObjectsGroup& group,
                        const char* pattern, const char* alias);
    ~CGroupModelListener() override;
    CGroupModelListener(const CGroupModelListener&) = delete;
    CGroupModelListener& operator=(const CGroupModelListener&) = delete;

    void Disconnect() override;
    /** Takes in the matching objects present now, then follows the registry. */
    bool Connect();
    void OnObjectAdded(Entry& entry);
    void OnObjectRemoved(Entry& entry);

    /** The member name of id under pattern and alias, or nothing when id does not match. */
    static std::optional<std::string> MemberName(const std::string& pattern, const std::string& alias,
                                                 const std::string& id);

private:
    Runtime::IConstDynamicObjectsDictionary* mRegistry;
    DataModel::IObjectsGroup* mGroup;
    std::string mPattern;
    std::string mAlias;
    bool mSubscribed = false;
    Core::TArgCommand<CGroupModelListener, Entry&> mAdded{this, &CGroupModelListener::OnObjectAdded};
    Core::TArgCommand<CGroupModelListener, Entry&> mRemoved{this, &CGroupModelListener::OnObjectRemoved};
};

} // namespace Velmor::AppEngine
