/*
 * Checks how an object info stores its name, comment and metadata, how it copies and releases
 * them, and when it tells its listeners. The fake metadata enters its address in a set that
 * belongs to the test and takes it out when destroyed, so the size of the set is the number of
 * live instances. A tag travels with a clone, which shows what was cloned although the address
 * differs. Notifications are counted by a small listener object that is emptied after a step, so
 * one call can be judged at a time.
 */
#include "Velmor/DataModel/CObjectInfo.h"

#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <set>

using namespace Velmor;
using Velmor::DataModel::CObjectInfo;

namespace
{

/** Metadata that records which instances are alive, so tests see clones and releases. */
class CFakeMetadata final : public Runtime::IClonableNamedObjectsFactory
{
public:
    // The set is held by reference and is still written to in the destructor, so it must be
    // declared before the fakes and the infos that own clones of them.
    explicit CFakeMetadata(std::set<const CFakeMetadata*>& alive, int tag = 0) : mAlive(alive), mTag(tag)
    {
        mAlive.insert(this);
    }
    ~CFakeMetadata() override { mAlive.erase(this); }

    void* GetObject(const char*, const char*, void*) const override { return nullptr; }
    bool HasObject(const char*, const char*) const override { return false; }
    Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    // The clone enters its own address in the same set, so one call raises the size by one. The
    // caller owns the result.
    IClonableNamedObjectsFactory* Clone() const override { return new CFakeMetadata(mAlive, mTag); }

    int GetTag() const { return mTag; }

private:
    std::set<const CFakeMetadata*>& mAlive;
    int mTag;
};

// Gives -1 for missing metadata as well as for metadata of another type, so the default tag 0 can
// still be told from having none.
int TagOf(const CObjectInfo& info)
{
    const auto* metadata = dynamic_cast<const CFakeMetadata*>(info.GetMetadata());
    return metadata != nullptr ? metadata->GetTag() : -1;
}

/** Counts the change notifications of one info. */
struct SInfoNotifyCounter
{
    // The body runs after mCommand has been built, and the destructor takes the listener off while
    // mCommand still exists. The info must outlive the counter.
    explicit SInfoNotifyCounter(CObjectInfo& info) : mInfo(info) { mInfo.GetEventProvider()->AddListener(mCommand); }
    ~SInfoNotifyCounter() { mInfo.GetEventProvider()->PurgeListener(&mCommand); }
    int Take()
    {
        const int result = mCount;
        mCount = 0;
        return result;
    }

    CObjectInfo& mInfo;
    int mCount = 0;
    Core::TCommand<SInfoNotifyCounter> mCommand{this, &SInfoNotifyCounter::Increment};
    void Increment() { ++mCount; }
};

} // namespace

TEST(CObjectInfo, ConstructorsCopyTextsAndCloneMetadataWithoutNotifying)
{
    std::set<const CFakeMetadata*> alive;
    CFakeMetadata mine(alive, 7);
    {
        // Null texts become empty strings, whereas null metadata stays null.
        CObjectInfo empty(nullptr, nullptr, nullptr);
        EXPECT_STREQ(empty.GetName(), "");
        EXPECT_STREQ(empty.GetComment(), "");
        EXPECT_EQ(empty.GetMetadata(), nullptr);

        CObjectInfo info("Gain", "Input gain", &mine);
        EXPECT_STREQ(info.GetName(), "Gain");
        EXPECT_STREQ(info.GetComment(), "Input gain");
        // Another address with the same tag means the info holds a clone and not the caller's
        // pointer.
        EXPECT_NE(info.GetMetadata(), &mine);
        EXPECT_EQ(TagOf(info), 7);

        CObjectInfo copy(info);
        // The reference to the interface type picks the constructor for an IConstObjectInfo
        // instead of the copy constructor, so both are covered.
        const DataModel::IConstObjectInfo& asInterface = info;
        CObjectInfo fromInterface(asInterface);
        for (const CObjectInfo* other : {&copy, &fromInterface})
        {
            EXPECT_STREQ(other->GetName(), "Gain");
            EXPECT_NE(other->GetMetadata(), info.GetMetadata());
            EXPECT_EQ(TagOf(*other), 7);
        }
        // The four are mine and one clone each in info, copy and fromInterface; empty holds none.
        EXPECT_EQ(alive.size(), 4u);
    }
    // Every clone was released with its info; the caller's object stays.
    EXPECT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive.count(&mine), 1u);
}

TEST(CObjectInfo, EverySetterAndCopyNotifiesOnceEvenWithoutChange)
{
    std::set<const CFakeMetadata*> alive;
    CFakeMetadata mine(alive, 3);
    CObjectInfo source("Drive", "Amount", &mine);
    CObjectInfo info("Drive", "Amount", nullptr);
    SInfoNotifyCounter counter(info);

    // The info already has this name. Listeners are told all the same, so they can't take a
    // notification as proof of a change.
    info.SetName("Drive");
    EXPECT_EQ(counter.Take(), 1);
    info.SetComment("Amount");
    EXPECT_EQ(counter.Take(), 1);
    info.SetMetadata(&mine);
    EXPECT_EQ(counter.Take(), 1);
    info.SetMetadata(nullptr);
    EXPECT_EQ(counter.Take(), 1);
    // Name, comment and metadata are replaced together, yet listeners hear of it once and not once
    // per part.
    info.CopyFrom(source);
    EXPECT_EQ(counter.Take(), 1);
    info.CopyNameAndCommentFrom(source);
    EXPECT_EQ(counter.Take(), 1);
    info = source;
    EXPECT_EQ(counter.Take(), 1);
    // The object lives on the stack, so it may be attached only with false; with true the info
    // would delete it.
    info.AttachMetadata(&mine, false);
    EXPECT_EQ(counter.Take(), 1);
    info.AttachMetadata(nullptr, true);
    EXPECT_EQ(counter.Take(), 1);
}

TEST(CObjectInfo, SetMetadataStoresAnIndependentCloneAndNullReleasesIt)
{
    std::set<const CFakeMetadata*> alive;
    CFakeMetadata mine(alive, 5);
    CObjectInfo info("a", "b", nullptr);

    info.SetMetadata(&mine);
    const auto* held = info.GetMetadata();
    EXPECT_NE(held, &mine);
    EXPECT_EQ(alive.size(), 2u);

    info.SetMetadata(held); // its own metadata again: cloned before the old one goes
    // Cloning takes the set from two to three and the release brings it back to two. The pointer
    // in held is stale from here on.
    EXPECT_EQ(TagOf(info), 5);
    EXPECT_EQ(alive.size(), 2u);

    info.SetMetadata(nullptr);
    EXPECT_EQ(info.GetMetadata(), nullptr);
    EXPECT_EQ(alive.size(), 1u);
}

TEST(CObjectInfo, CopiesReplaceOrKeepTheMetadataAsTheyName)
{
    std::set<const CFakeMetadata*> alive;
    CFakeMetadata mine(alive, 9);
    CObjectInfo withMetadata("With", "metadata", &mine);
    CObjectInfo without("Without", "none", nullptr);

    CObjectInfo info("x", "y", &mine);
    // Remembered to show that copying the texts leaves the very same metadata object in place, not
    // an equal clone.
    const auto* before = info.GetMetadata();
    info.CopyNameAndCommentFrom(without);
    EXPECT_STREQ(info.GetName(), "Without");
    EXPECT_EQ(info.GetMetadata(), before);

    // A source without metadata clears the target's metadata instead of leaving the old clone
    // there.
    info.CopyFrom(without);
    EXPECT_EQ(info.GetMetadata(), nullptr);

    info.CopyFrom(withMetadata);
    EXPECT_STREQ(info.GetComment(), "metadata");
    EXPECT_EQ(TagOf(info), 9);
    EXPECT_NE(info.GetMetadata(), withMetadata.GetMetadata());

    info.CopyFrom(info); // copying itself keeps everything
    EXPECT_STREQ(info.GetName(), "With");
    EXPECT_EQ(TagOf(info), 9);
}

TEST(CObjectInfo, AttachedMetadataIsReleasedOnlyWhenOwnedAndReplaced)
{
    std::set<const CFakeMetadata*> alive;
    CFakeMetadata borrowed(alive, 1);
    {
        CObjectInfo info;
        // Attaching uses the caller's pointer itself, without a clone. With false the info leaves
        // the object alone when it is destroyed.
        info.AttachMetadata(&borrowed, false);
        EXPECT_EQ(info.GetMetadata(), &borrowed);
    }
    EXPECT_EQ(alive.count(&borrowed), 1u);

    auto* handed = new CFakeMetadata(alive, 2);
    {
        CObjectInfo info;
        // With true the ownership passes to the info, so the test itself deletes nothing.
        info.AttachMetadata(handed, true);
        info.AttachMetadata(handed, true); // the same pointer is not released in between
        EXPECT_EQ(alive.count(handed), 1u);
        EXPECT_EQ(TagOf(info), 2);
    }
    // The set is searched by address alone, so the released object is not touched here.
    EXPECT_EQ(alive.count(handed), 0u);
}

TEST(CObjectInfo, HasSameNameAndCommentComparesBothTexts)
{
    // The rows are compared with an info built from null texts. The first two show that null and
    // empty count as equal, the last two that a difference in one text is enough.
    const struct
    {
        const char* name;
        const char* comment;
        bool same;
    } cases[] = {{nullptr, nullptr, true}, {"", "", true}, {"Gain", "", false}, {"", "c", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.same);
        CObjectInfo empty(nullptr, nullptr, nullptr);
        CObjectInfo other(c.name, c.comment, nullptr);
        EXPECT_EQ(empty.HasSameNameAndComment(other), c.same);
    }
    CObjectInfo a("Tone", "Bright", nullptr);
    CObjectInfo b("Tone", "Bright", nullptr);
    CObjectInfo c("Tone", "Dark", nullptr);
    EXPECT_TRUE(a.HasSameNameAndComment(b));
    EXPECT_FALSE(a.HasSameNameAndComment(c));
}
