/*
 * Checks an aggregate that asks its member factories in the order they were added and returns the
 * first answer. It takes ownership of the factories passed to Add, and cloning it clones them in
 * the same order. The fake member returns its tag as a new string, so a test can tell which member
 * answered, and a shared counter shows whether one was asked at all.
 */
#include "Velmor/DataModel/Objects/CNamedObjectsFactoryAggregate.h"

#include "ModelTestObjects.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Velmor::Containers::IConstValueIterator;
using Velmor::DataModel::Objects::CNamedObjectsFactoryAggregate;
using Velmor::DataModel::Testing::CNameIterator;
using Velmor::DataModel::Testing::Names;
using Velmor::Runtime::IClonableNamedObjectsFactory;

namespace
{

/** Answers its own tag (a new string) for the names it knows; counts the questions. */
class CTaggedMemberFactory : public IClonableNamedObjectsFactory
{
public:
    CTaggedMemberFactory(std::string tag, std::vector<std::string> names, int* asked = nullptr)
        : mTag(std::move(tag)), mNames(std::move(names)), mAsked(asked)
    {
    }
    void* GetObject(const char* name, const char*, void*) const override
    {
        if (mAsked)
            ++*mAsked;
        return Knows(name) ? new std::string(mTag) : nullptr;
    }
    bool HasObject(const char* name, const char*) const override
    {
        if (mAsked)
            ++*mAsked;
        return Knows(name);
    }
    IConstValueIterator<const char*>* GetNames() const override
    {
        // A member without names returns no iterator at all, so the aggregate has to accept null
        // here.
        return mNames.empty() ? nullptr : new CNameIterator(mNames);
    }
    IClonableNamedObjectsFactory* Clone() const override
    {
        // The added mark tells a clone from its original: "a" becomes "a'". The counter pointer is
        // passed on, so clones count into the same variable.
        return new CTaggedMemberFactory(mTag + "'", mNames, mAsked);
    }

private:
    bool Knows(const char* name) const
    {
        for (const auto& known : mNames)
            if (name != nullptr && known == name)
                return true;
        return false;
    }
    std::string mTag;
    std::vector<std::string> mNames;
    int* mAsked;
};

// Takes ownership of the returned string and frees it; "-" stands for no answer.
std::string Answer(const CNamedObjectsFactoryAggregate& factories, const char* name)
{
    std::unique_ptr<std::string> object(static_cast<std::string*>(factories.GetObject(name, "{id}", nullptr)));
    return object ? *object : "-";
}

} // namespace

TEST(CNamedObjectsFactoryAggregate, TheFirstFactoryThatKnowsANameAnswers)
{
    int asked = 0;
    CNamedObjectsFactoryAggregate factories;
    factories.Add(new CTaggedMemberFactory("a", {"x"}, &asked));
    factories.Add(new CTaggedMemberFactory("b", {"x", "y"}, &asked));
    factories.Add(new CTaggedMemberFactory("c", {}, &asked));
    // A null factory is ignored, so the count stays at 3.
    factories.Add(nullptr);
    EXPECT_EQ(factories.GetCount(), 3u);

    EXPECT_EQ(Answer(factories, "x"), "a");
    EXPECT_EQ(Answer(factories, "y"), "b");
    EXPECT_EQ(Answer(factories, "z"), "-");
    EXPECT_TRUE(factories.HasObject("y", "{id}"));
    EXPECT_FALSE(factories.HasObject("z", "{id}"));

    // The queries above have raised the counter. Starting again from zero shows that a null name
    // or identifier is refused before a member is asked.
    asked = 0;
    EXPECT_EQ(factories.GetObject(nullptr, "{id}", nullptr), nullptr);
    EXPECT_EQ(factories.GetObject("x", nullptr, nullptr), nullptr);
    EXPECT_FALSE(factories.HasObject("x", nullptr));
    EXPECT_EQ(asked, 0);

    // "x" comes from the first member, "x" and "y" from the second and nothing from the third;
    // repeated names are kept.
    EXPECT_EQ(Names(factories), (std::vector<std::string>{"x", "x", "y"}));
    EXPECT_TRUE(Names(CNamedObjectsFactoryAggregate()).empty());
}

TEST(CNamedObjectsFactoryAggregate, ACloneOwnsClonesOfEveryFactoryInOrder)
{
    auto original = std::make_unique<CNamedObjectsFactoryAggregate>();
    original->Add(new CTaggedMemberFactory("a", {"x"}));
    original->Add(new CTaggedMemberFactory("b", {"y"}));
    std::unique_ptr<IClonableNamedObjectsFactory> copy(original->Clone());
    // The original goes first, so the answers below can come only from factories the clone owns.
    original.reset();
    auto& aggregate = dynamic_cast<CNamedObjectsFactoryAggregate&>(*copy);
    EXPECT_EQ(Answer(aggregate, "x"), "a'");
    EXPECT_EQ(Answer(aggregate, "y"), "b'");
    EXPECT_EQ(Names(aggregate), (std::vector<std::string>{"x", "y"}));
}
