/*
 * Mirrors registry entries into a group by matching each id against a wildcard pattern and
 * building the member name from the alias. Connect feeds the present entries through the same
 * handler that later added events reach, then subscribes. Removed events recompute the name, so no
 * list of members is kept here. Disconnect drops the subscriptions and both pointers, after which
 * Connect returns false.
 */
#include "Velmor/AppEngine/Connect/CGroupModelListener.h"

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"

#include <memory>
#include <vector>

namespace Velmor::AppEngine
{

namespace
{

// Whole-text match of '*' and '?' with what each '*' took. Only the latest '*' is widened on a
// mismatch (earlier ones keep their shortest run), which finds a match whenever one exists and
// stays linear in pattern times text.
bool MatchCapturing(const std::string& pattern, const std::string& text, std::vector<std::string>& captures)
{
    // The half-open range [start, end) of text taken by one star; offsets are enough, since end
    // still moves while matching.
    struct SStar
    {
        std::size_t start;
        std::size_t end;
    };
    std::vector<SStar> stars;
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t resumePattern = std::string::npos;
    while (t < text.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            stars.push_back({t, t});
            resumePattern = ++p;
        }
        else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t]))
        {
            ++p;
            ++t;
        }
        else if (resumePattern != std::string::npos)
        {
            // Gives the latest star one more character and retries the pattern after it. With
            // "a*c" on "abbc" the star starts as [1, 1), grows to [1, 3) and captures "bb".
            t = ++stars.back().end;
            p = resumePattern;
        }
        else
        {
            return false;
        }
    }
    // The text is used up, so trailing stars match empty runs; any other pattern character left
    // over means no match.
    while (p < pattern.size() && pattern[p] == '*')
    {
        stars.push_back({t, t});
        ++p;
    }
    if (p != pattern.size())
        return false;
    for (const SStar& star : stars)
        captures.push_back(text.substr(star.start, star.end - star.start));
    return true;
}

} // namespace

// mAlias can fall back on mPattern because mPattern is declared, and so initialized, first.
CGroupModelListener::CGroupModelListener(Runtime::IConstDynamicObjectsDictionary& registry,
                                         DataModel::IObjectsGroup& group, const char* pattern, const char* alias)
    : mRegistry(&registry),
      mGroup(&group),
      mPattern(pattern != nullptr ? pattern : ""),
      mAlias(alias != nullptr && *alias != '\0' ? alias : mPattern)
{
}

CGroupModelListener::~CGroupModelListener()
{
    // Both events hold the addresses of mAdded and mRemoved, so these must be unsubscribed before
    // the members are destroyed.
    Disconnect();
}

std::optional<std::string> CGroupModelListener::MemberName(const std::string& pattern, const std::string& alias,
                                                           const std::string& id)
{
    std::vector<std::string> captures;
    if (!MatchCapturing(pattern, id, captures))
        return std::nullopt;
    std::string name;
    std::size_t next = 0;
    // Pattern "in.*.*" with alias "*_*" turns "in.a.b" into "a_b". A star beyond the last capture
    // is copied literally, as is every "?".
    for (const char c : alias)
    {
        if (c == '*' && next < captures.size())
            name += captures[next++];
        else
            name += c;
    }
    return name;
}

bool CGroupModelListener::Connect()
{
    if (mRegistry == nullptr || mGroup == nullptr)
        return false;
    {
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(mRegistry->CreateNamesIterator());
        // Names and objects are paired by position, which relies on both iterators walking the
        // registry in the same order.
        std::unique_ptr<Containers::IConstValueIterator<Runtime::IDynamicObject*>> values(mRegistry->CreateIterator());
        // Adding to the group does not change the registry, so the walk stays valid.
        if (names != nullptr && values != nullptr)
            for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
            {
                Entry entry{names->GetValue(), values->GetValue()};
                OnObjectAdded(entry);
            }
    }
    // Keeps a repeated Connect from adding the listeners twice.
    if (!mSubscribed)
    {
        mRegistry->GetObjectAddedEventProvider().AddListener(&mAdded);
        mRegistry->GetObjectRemovedEventProvider().AddListener(&mRemoved);
        mSubscribed = true;
    }
    return true;
}

void CGroupModelListener::OnObjectAdded(Entry& entry)
{
    if (entry.object == nullptr || entry.name == nullptr || mGroup == nullptr)
        return;
    if (const auto name = MemberName(mPattern, mAlias, entry.name))
        mGroup->AddObject(name->c_str(), entry.object);
}

void CGroupModelListener::OnObjectRemoved(Entry& entry)
{
    if (entry.object == nullptr || entry.name == nullptr || mGroup == nullptr)
        return;
    // Pattern and alias do not change after construction, so this yields the same name the object
    // was added under.
    if (const auto name = MemberName(mPattern, mAlias, entry.name))
        mGroup->RemoveObject(name->c_str());
}

void CGroupModelListener::Disconnect()
{
    if (mRegistry != nullptr && mSubscribed)
    {
        mRegistry->GetObjectAddedEventProvider().PurgeListener(&mAdded);
        mRegistry->GetObjectRemovedEventProvider().PurgeListener(&mRemoved);
    }
    mSubscribed = false;
    mRegistry = nullptr;
    mGroup = nullptr;
}

} // namespace Velmor::AppEngine
