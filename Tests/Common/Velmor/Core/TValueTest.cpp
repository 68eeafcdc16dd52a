/*
 * Tests a value holder that tells its listeners when a write changes its content. SetValue
 * compares the new value with the held one through an equality functor, stores its own copy if
 * they differ, and then fires the event; a first write has nothing to compare with. Listeners here
 * are TCommand objects that call SValueCounter::Count, so a test can read the number of
 * notifications. Numbers, texts and cloned objects are covered in turn.
 */
#include "Velmor/Core/TValue.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using Velmor::Core::CEventProvider;
using Velmor::Core::DefaultEqualFunctor;
using Velmor::Core::TCommand;
using Velmor::Core::TValue;

namespace
{

struct SValueCounter
{
    int count = 0;
    void Count() { ++count; }
};

/** A cloneable object whose clones are counted, so a leak or a missing clone shows. */
class CThing
{
public:
    explicit CThing(int value) : mValue(value) { ++sAlive; }
    CThing(const CThing& other) : mValue(other.mValue) { ++sAlive; }
    virtual ~CThing() { --sAlive; }
    virtual CThing* Clone() const { return new CThing(*this); }
    int GetValue() const { return mValue; }
    static inline int sAlive = 0;

private:
    int mValue;
};

// Compares identity, not content, so two objects with the same number still count as different.
struct SSameThing
{
    bool operator()(const CThing& a, const CThing& b) const { return &a == &b; }
};

} // namespace

TEST(TValue, NotifiesOnlyWhenTheNumberChanges)
{
    const double nan = std::nan("");
    // Starting from an empty value, "other" notifies for the first write and for the change, 2 in
    // all. A NaN is ignored in either place: after 2.0 it leaves 2.0 standing, and as the first
    // write it does not notify, so only the 3.0 that follows counts.
    const struct
    {
        const char* name;
        double first;
        double second;
        double expected;
        int notifications;
    } cases[] = {
        {"same", 2.0, 2.0, 2.0, 1}, {"other", 2.0, 3.0, 3.0, 2},     {"negative zero", 0.0, -0.0, 0.0, 1},
        {"nan", 2.0, nan, 2.0, 1},  {"nan first", nan, 3.0, 3.0, 1}, {"infinity", 2.0, INFINITY, INFINITY, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TValue<double, CEventProvider> value;
        EXPECT_FALSE(value.HasValue());
        SValueCounter changes;
        TCommand<SValueCounter> listener(&changes, &SValueCounter::Count);
        value.GetValueChangedEventProvider()->AddListener(&listener);
        value.SetValue(c.first);
        value.SetValue(c.second);
        EXPECT_EQ(value.GetValue(), c.expected);
        EXPECT_EQ(changes.count, c.notifications);
    }
}

TEST(TValue, FirstWriteNotifiesEvenWhenEqualToTheInitialContent)
{
    TValue<double, CEventProvider> value;
    SValueCounter changes;
    TCommand<SValueCounter> listener(&changes, &SValueCounter::Count);
    value.GetValueChangedEventProvider()->AddListener(&listener);
    // Before the first write nothing equals the content, not even the number a double would start
    // with.
    EXPECT_FALSE(value.IsEqual(0.0));
    value.SetValue(0.0);
    EXPECT_TRUE(value.HasValue());
    EXPECT_EQ(changes.count, 1);
}

TEST(DefaultEqualFunctor, UnorderedNumbersCountAsEqual)
{
    const double nan = std::nan("");
    DefaultEqualFunctor<double> equals;
    EXPECT_TRUE(equals(nan, 1.0));
    EXPECT_TRUE(equals(1.0, nan));
    EXPECT_TRUE(equals(0.0, -0.0));
    // There is no tolerance: 1e-15 is larger than the spacing of doubles near 1, so the two
    // numbers really differ.
    EXPECT_FALSE(equals(1.0, 1.0 + 1e-15));
    EXPECT_TRUE(DefaultEqualFunctor<int>()(4, 4));
    EXPECT_FALSE(DefaultEqualFunctor<bool>()(true, false));
}

TEST(TValue, KeepsItsOwnCopyOfATextAndAcceptsNull)
{
    struct STextEquals
    {
        bool operator()(const char* a, const char* b) const
        {
            // strcmp must not receive null, so null is handled first: two nulls are equal, and
            // null differs from a text.
            return a == nullptr || b == nullptr ? a == b : std::strcmp(a, b) == 0;
        }
    };
    TValue<const char*, CEventProvider, STextEquals> value;
    SValueCounter changes;
    TCommand<SValueCounter> listener(&changes, &SValueCounter::Count);
    value.GetValueChangedEventProvider()->AddListener(&listener);

    std::string buffer = "abc";
    value.SetValue(buffer.c_str());
    // A different address shows that the characters were copied; the value must not depend on the
    // caller's buffer.
    EXPECT_NE(value.GetValue(), buffer.c_str());
    buffer = "xyz";
    EXPECT_STREQ(value.GetValue(), "abc");

    // The temporary string has another address but the same text, so the functor sees no change
    // and the count stays at 1.
    value.SetValue(std::string("abc").c_str());
    EXPECT_EQ(changes.count, 1);

    value.SetValue(nullptr);
    EXPECT_EQ(value.GetValue(), nullptr);
    EXPECT_EQ(changes.count, 2);
    value.SetValue(nullptr);
    EXPECT_EQ(changes.count, 2);
    // An empty text is not null, so this is a third change.
    value.SetValue("");
    EXPECT_STREQ(value.GetValue(), "");
    EXPECT_EQ(changes.count, 3);
}

TEST(TValue, HoldsAClonePerWriteAndReleasesTheOldOne)
{
    {
        TValue<const CThing&, CEventProvider, SSameThing> value;
        SValueCounter changes;
        TCommand<SValueCounter> listener(&changes, &SValueCounter::Count);
        value.GetValueChangedEventProvider()->AddListener(&listener);

        CThing first(1);
        value.SetValue(first);
        EXPECT_NE(&value.GetValue(), &first);
        EXPECT_EQ(value.GetValue().GetValue(), 1);
        // Two objects exist: first and the clone held by the value.
        EXPECT_EQ(CThing::sAlive, 2);

        // The held clone itself is no change; an equal-looking other object is.
        value.SetValue(value.GetValue());
        EXPECT_EQ(changes.count, 1);
        CThing twin(1);
        value.SetValue(twin);
        EXPECT_EQ(changes.count, 2);
        // These are first, twin and the clone of twin; the clone of first was released by the
        // write.
        EXPECT_EQ(CThing::sAlive, 3);
    }
    // Checked outside the block, after the value has released its last clone.
    EXPECT_EQ(CThing::sAlive, 0);
}
