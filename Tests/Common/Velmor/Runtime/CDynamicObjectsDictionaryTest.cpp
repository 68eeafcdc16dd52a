/*
 * Exercises a dictionary of named objects and the notifications it sends when entries come and go.
 * The fixture registers one log for both events, and each tracked object writes its name to a
 * shared list on destruction; comparing the two tells whether a listener ran while its object
 * still lived. The integer passed to AddObject decides who deletes the object: 1 hands it to the
 * dictionary, 0 leaves it with the caller. Removal therefore has to notify first and destroy
 * second.
 */
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Runtime/CDynamicObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Velmor::Runtime;

namespace
{

// A dynamic object that tells when it goes away.
class CTrackedObject final : public CDynamicObject
{
public:
    // The list is held by reference and written to by the destructor, so it must outlive each
    // tracked object, including those the dictionary owns.
    explicit CTrackedObject(std::vector<std::string>& destroyed, std::string name)
        : mDestroyed(destroyed), mName(std::move(name))
    {
    }
    ~CTrackedObject() override { mDestroyed.push_back(mName); }

private:
    std::vector<std::string>& mDestroyed;
    std::string mName;
};

using Entry = IConstDynamicObjectsDictionary::Entry;

// Records every notification together with whether its object was still alive.
class CEventLog
{
public:
    explicit CEventLog(const std::vector<std::string>& destroyed) : mDestroyed(destroyed) {}

    void OnAdded(Entry& entry) { added.push_back(entry.name); }
    // Searches the destroyed names for the entry's name, so a late notification is detected only
    // if the object was made under the same name as its key. The flag is never reset, so one late
    // call in a run is enough.
    void OnRemoved(Entry& entry)
    {
        removed.push_back(entry.name);
        for (const auto& gone : mDestroyed)
            if (gone == entry.name)
                removedAfterDestruction = true;
        ASSERT_NE(entry.object, nullptr);
    }

    std::vector<std::string> added;
    std::vector<std::string> removed;
    bool removedAfterDestruction = false;

private:
    const std::vector<std::string>& mDestroyed;
};

// Member order matters. The log and the commands refer to members above them, and the dictionary
// comes last so that it is destroyed first, while its listeners and the list still exist for the
// notifications of its teardown.
struct CDictionaryFixture
{
    std::vector<std::string> destroyed;
    CEventLog log{destroyed};
    Velmor::Core::TArgCommand<CEventLog, Entry&> onAdded{&log, &CEventLog::OnAdded};
    Velmor::Core::TArgCommand<CEventLog, Entry&> onRemoved{&log, &CEventLog::OnRemoved};
    // Held by pointer so that a test can end the dictionary early with reset and still read the
    // log.
    std::unique_ptr<CDynamicObjectsDictionary> dictionary = std::make_unique<CDynamicObjectsDictionary>();

    CDictionaryFixture()
    {
        dictionary->GetObjectAddedEventProvider().AddListener(&onAdded);
        dictionary->GetObjectRemovedEventProvider().AddListener(&onRemoved);
    }
    CTrackedObject* Make(const char* name) { return new CTrackedObject(destroyed, name); }
};

} // namespace

TEST(CDynamicObjectsDictionary, AddsFindsAndRefusesATakenName)
{
    CDictionaryFixture f;
    // The object's own name differs from its key, so the destroyed list can tell it from the one
    // offered later under the same key.
    CTrackedObject* first = f.Make("first");
    EXPECT_TRUE(f.dictionary->AddObject("a", first, 1));
    EXPECT_EQ(f.dictionary->GetObject("a"), first);
    EXPECT_EQ(f.dictionary->GetObject("A"), nullptr);
    EXPECT_EQ(f.dictionary->GetObject(nullptr), nullptr);
    EXPECT_EQ(f.log.added, std::vector<std::string>{"a"});

    EXPECT_FALSE(f.dictionary->AddObject("a", f.Make("offered"), 1));
    EXPECT_EQ(f.destroyed, std::vector<std::string>{"offered"}); // an owned offer is destroyed at once
    EXPECT_EQ(f.dictionary->GetObject("a"), first);              // and the present one is untouched
    EXPECT_EQ(f.log.added.size(), 1u);

    // Declared after the fixture, so it is destroyed before the list that its destructor writes
    // to.
    CTrackedObject borrowed(f.destroyed, "borrowed");
    EXPECT_FALSE(f.dictionary->AddObject("a", &borrowed, 0)); // a borrowed offer is left alone
    EXPECT_EQ(f.destroyed.size(), 1u);
}

TEST(CDynamicObjectsDictionary, RemovedListenersSeeTheObjectBeforeItGoes)
{
    CDictionaryFixture f;
    f.dictionary->AddObject("owned", f.Make("owned"), 1);
    CTrackedObject borrowed(f.destroyed, "borrowed");
    f.dictionary->AddObject("borrowed", &borrowed, 0);

    f.dictionary->RemoveObject("owned");
    f.dictionary->RemoveObject("borrowed");
    // An unknown name and null remove nothing and notify nobody, so the log holds just the two
    // real removals.
    f.dictionary->RemoveObject("unknown");
    f.dictionary->RemoveObject(nullptr);
    EXPECT_EQ(f.log.removed, (std::vector<std::string>{"owned", "borrowed"}));
    EXPECT_EQ(f.destroyed, std::vector<std::string>{"owned"});
    EXPECT_FALSE(f.log.removedAfterDestruction);
    EXPECT_EQ(f.dictionary->GetCount(), 0);
}

TEST(CDynamicObjectsDictionary, DetachHandsTheObjectAndItsFlagBack)
{
    CDictionaryFixture f;
    CTrackedObject* object = f.Make("x");
    f.dictionary->AddObject("x", object, 1);
    // -1 is neither flag value, so it shows whether DetachObject wrote to it: a hit stores 1, a
    // miss leaves it alone.
    int owned = -1;
    EXPECT_EQ(f.dictionary->DetachObject("x", &owned), object);
    EXPECT_EQ(owned, 1);
    EXPECT_TRUE(f.destroyed.empty()); // the object is the caller's now
    // Listeners hear of a detached entry as of a removed one, although its object lives on.
    EXPECT_EQ(f.log.removed, std::vector<std::string>{"x"});
    EXPECT_EQ(f.dictionary->GetObject("x"), nullptr);

    owned = -1;
    EXPECT_EQ(f.dictionary->DetachObject("x", &owned), nullptr);
    EXPECT_EQ(f.dictionary->DetachObject(nullptr, &owned), nullptr);
    EXPECT_EQ(owned, -1);
    // The flag came back as 1, so deleting falls to the test, and it must happen while the
    // fixture's list still exists.
    delete object;
}

TEST(CDynamicObjectsDictionary, ClearAndTeardownNotifyEachEntryOnceWhileItLives)
{
    CDictionaryFixture f;
    const char* names[] = {"p", "q", "r", "s", "t"};
    for (const char* name : names)
        f.dictionary->AddObject(name, f.Make(name), 1);
    f.dictionary->Clear();
    EXPECT_EQ(f.log.removed.size(), 5u);
    EXPECT_EQ(std::multiset<std::string>(f.log.removed.begin(), f.log.removed.end()).size(), 5u);
    EXPECT_EQ(f.destroyed.size(), 5u);
    EXPECT_FALSE(f.log.removedAfterDestruction);
    EXPECT_EQ(f.dictionary->GetCount(), 0);

    f.dictionary->AddObject("last", f.Make("last"), 1);
    // Teardown has the same duty as Clear: listeners hear of "last" before it is deleted. The log
    // and the commands are separate members and outlive the reset.
    f.dictionary.reset();
    EXPECT_EQ(f.log.removed.back(), "last");
    EXPECT_EQ(f.destroyed.back(), "last");
    EXPECT_FALSE(f.log.removedAfterDestruction);
}

TEST(CDynamicObjectsDictionary, IteratorsWalkNamesAndObjectsSideBySide)
{
    CDictionaryFixture f;
    // Pairs are collected in maps and compared at the end, so the test does not depend on the
    // order in which the dictionary yields its entries.
    std::map<std::string, IDynamicObject*> expected;
    for (const char* name : {"one", "two", "three"})
    {
        CTrackedObject* object = f.Make(name);
        f.dictionary->AddObject(name, object, 1);
        expected[name] = object;
    }
    std::unique_ptr<Velmor::Containers::IConstValueIterator<const char*>> names(f.dictionary->CreateNamesIterator());
    std::unique_ptr<Velmor::Containers::IConstValueIterator<IDynamicObject*>> objects(f.dictionary->CreateIterator());
    std::unique_ptr<Velmor::Containers::IConstValueIterator<const IDynamicObject*>> constObjects(
        f.dictionary->CreateConstIterator());
    std::map<std::string, IDynamicObject*> seen;
    names->First();
    objects->First();
    constObjects->First();
    // Pairing a name with the object at the same step works only if all three iterators visit the
    // entries in the same order and end together.
    for (; !names->IsDone(); names->Next(), objects->Next(), constObjects->Next())
    {
        ASSERT_FALSE(objects->IsDone());
        EXPECT_EQ(objects->GetValue(), constObjects->GetValue());
        seen[names->GetValue()] = objects->GetValue();
    }
    EXPECT_TRUE(objects->IsDone());
    EXPECT_EQ(seen, expected);
    objects->Next(); // stays finished
    EXPECT_TRUE(objects->IsDone());

    CDynamicObjectsDictionary empty;
    std::unique_ptr<Velmor::Containers::IConstValueIterator<const char*>> none(empty.CreateNamesIterator());
    none->First();
    EXPECT_TRUE(none->IsDone());
}

TEST(CDynamicObjectsDictionary, AListenerMayRemoveEntriesDuringClear)
{
    CDictionaryFixture f;
    for (const char* name : {"a", "b", "c", "d"})
        f.dictionary->AddObject(name, f.Make(name), 1);
    // Each call tries the first listed name that differs from its own: "a" tries "b", and the
    // others try "a". The removal notifies again from inside the first notification. If an entry
    // could still be found by name during its own notification, "a" and "b" could go on removing
    // each other without end.
    struct CRemover
    {
        CDynamicObjectsDictionary* dictionary;
        void OnRemoved(Entry& entry)
        {
            // removing every other entry from inside the notification
            for (const char* other : {"a", "b", "c", "d"})
                if (std::string(other) != entry.name)
                {
                    dictionary->RemoveObject(other);
                    return;
                }
        }
    } remover{f.dictionary.get()};
    Velmor::Core::TArgCommand<CRemover, Entry&> command(&remover, &CRemover::OnRemoved);
    f.dictionary->GetObjectRemovedEventProvider().AddListener(&command);
    // Clear has to cope with entries vanishing while it notifies. It also leaves nothing for the
    // teardown to announce, which matters because the command and the remover are destroyed before
    // the fixture's dictionary.
    f.dictionary->Clear();
    EXPECT_EQ(f.dictionary->GetCount(), 0);
    // Four destructions for four objects: nested removals neither leave an object behind nor
    // destroy one twice.
    EXPECT_EQ(f.destroyed.size(), 4u);
    EXPECT_FALSE(f.log.removedAfterDestruction);
}
