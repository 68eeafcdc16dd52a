/*
 * Stores attributes as texts in a hash map keyed by name. Copies from any attribute source run
 * through CopyFrom and SetValue, so one set of rules governs what may be stored: no null or empty
 * names, and a null value becomes an empty text. GetValue hands out the stored text itself, so a
 * caller should not keep the pointer across a change to that attribute.
 */
#include "Velmor/Containers/CNamedAttributes.h"

#include "Velmor/Containers/TStdConstValueIterator.h"
#include "Velmor/Containers/TStdMapIteration.h"
#include "Velmor/Containers/TextHashMap.h"

namespace Velmor::Containers
{
namespace
{
// With the load factor of 1 set in the constructor, at least 16 attributes fit before the map
// rehashes.
constexpr std::size_t InitialBuckets = 16;

/** Walks the value texts of the map, in the map's order. */
class CValuesIterator final : public IConstValueIterator<const char*>
{
public:
    explicit CValuesIterator(const CNamedAttributes::Map& map) : mWalk(map) {}
    bool IsDone() const override { return mWalk.IsDone(); }
    void Close() override { mWalk.Close(); }
    void First() override { mWalk.First(); }
    void Next() override { mWalk.Next(); }
    // Gives null past the end, where there is no current entry to read.
    const char* GetValue() const override { return mWalk.IsDone() ? nullptr : mWalk.Current()->second.GetString(); }

private:
    TStdMapWalk<const CNamedAttributes::Map, CNamedAttributes::Map::const_iterator> mWalk;
};
} // namespace

// Takes a string_view, the same form in which the lookups below pass the name.
std::size_t CNamedAttributes::CNameHash::operator()(std::string_view name) const noexcept
{
    return static_cast<std::size_t>(HashText(name));
}

CNamedAttributes::CNamedAttributes() : mMap(InitialBuckets)
{
    mMap.max_load_factor(1.0f);
}

// Needed beside the constructor from the interface, which C++ doesn't count as a copy constructor.
// Delegating first sets up the buckets before anything is inserted.
CNamedAttributes::CNamedAttributes(const CNamedAttributes& other) : CNamedAttributes()
{
    CopyFrom(other);
}

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& other) : CNamedAttributes()
{
    CopyFrom(other);
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
    // The cast picks the interface overload, which holds the self-assignment check; without it
    // this operator would call itself.
    return *this = static_cast<const IConstNamedAttributes&>(other);
}

CNamedAttributes& CNamedAttributes::operator=(const IConstNamedAttributes& other)
{
    // Clearing first would otherwise empty the source too when an object is assigned to itself.
    if (&other != static_cast<const IConstNamedAttributes*>(this))
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

// Adds to what is there and overwrites equal names; it doesn't clear. A source that gives no
// iterator adds nothing.
void CNamedAttributes::CopyFrom(const IConstNamedAttributes& other)
{
    const auto names = other.CreateNamesIterator();
    if (!names)
        return;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* name = names->GetValue();
        SetValue(name, other.GetValue(name));
    }
}

// Null means absent; an attribute set without a value gives an empty text instead.
const char* CNamedAttributes::GetValue(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = mMap.find(std::string_view(name));
    return found != mMap.end() ? found->second.GetString() : nullptr;
}

std::unique_ptr<IConstValueIterator<const char*>> CNamedAttributes::CreateNamesIterator() const
{
    return std::make_unique<TStdConstValueIterator<const char*, Map>>(mMap);
}

std::unique_ptr<IConstValueIterator<const char*>> CNamedAttributes::CreateValuesIterator() const
{
    return std::make_unique<CValuesIterator>(mMap);
}

// Replaces or adds. A null value doesn't remove the attribute but stores an empty text;
// RemoveValue is the way to drop it.
void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (name == nullptr)
        return;
    const auto found = mMap.find(std::string_view(name));
    if (found != mMap.end())
    {
        // Assign copies a text that points into the old one before replacing it.
        found->second = value != nullptr ? value : "";
        return;
    }
    // New empty names are ignored, so no entry ever has one.
    if (name[0] == '\0')
        return;
    mMap.emplace(name, Core::CCharString(value != nullptr ? value : ""));
}

// A null or unknown name is ignored. Erasing through the iterator saves a second lookup.
void CNamedAttributes::RemoveValue(const char* name)
{
    if (name == nullptr)
        return;
    const auto found = mMap.find(std::string_view(name));
    if (found != mMap.end())
        mMap.erase(found);
}

void CNamedAttributes::Clear()
{
    mMap.clear();
}

int CNamedAttributes::GetCount() const
{
    return static_cast<int>(mMap.size());
}
} // namespace Velmor::Containers
