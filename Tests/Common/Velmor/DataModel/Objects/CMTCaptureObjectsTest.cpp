/*
 * Tests the capture objects that can be given a lock: strings, curves, surfaces and custom
 * properties. A value goes in through SetValue, the object keeps a copy of its own, and two events
 * are counted: one raised for each write, and one that string and property writes raise only when
 * the value differs. The threaded tests check that a listener being added and writes from another
 * thread are held off by the lock while a notification runs.
 */
#include "Velmor/DataModel/Objects/Curves/CMTCaptureCurve.h"
#include "Velmor/DataModel/Objects/Properties/CMTCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Strings/CMTCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CMTCaptureSurface.h"

#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/CEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>

using namespace Velmor::DataModel::Objects;
using Velmor::System::CCriticalSection;
using Velmor::System::CEvent;
using Velmor::Testing::CFunctionCommand;

using Velmor::DataModel::Testing::CNumberValue;

namespace
{

template <class TObject>
struct SCounts
{
    // Both commands are constructed before this body runs, so they can be registered here. Writes
    // made before this point are not counted.
    explicit SCounts(TObject& object)
    {
        object.GetValueChangedEventProvider()->AddListener(changed);
        object.GetValueSetEvent().AddListener(set);
    }
    CFunctionCommand changed;
    CFunctionCommand set;
};

} // namespace

TEST(CMTCaptureString, StartsEmptyAndCopiesOnlyChangedTexts)
{
    CCriticalSection lock;
    CMTCaptureString text(&lock);
    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    SCounts counts(text);

    std::string written = "Preset";
    text.SetValue(written.c_str());
    EXPECT_NE(text.GetValue(), written.c_str());
    // Overwrites the caller's buffer after the write; the object must still return the old text,
    // which it could not do had it kept the pointer.
    written = "changed";
    EXPECT_STREQ(text.GetValue(), "Preset");
    text.SetValue("Preset");
    // The same text was written twice: the set event ran for both writes, the changed event only
    // for the first.
    EXPECT_EQ(counts.changed.runs, 1);
    EXPECT_EQ(counts.set.runs, 2);

    // Null is a value of its own, distinct from the empty text, so it is kept as null and counts
    // as a change.
    text.SetValue(nullptr);
    EXPECT_EQ(text.GetValue(), nullptr);
    EXPECT_EQ(counts.changed.runs, 2);
}

TEST(CMTCaptureString, AListenerAddedDuringANotificationWaitsAndIsNotCalledByIt)
{
    CCriticalSection lock;
    CMTCaptureString text(&lock);
    CEvent inside;
    int lateRuns = 0;
    CFunctionCommand late([&] { ++lateRuns; });
    std::thread adder;
    bool started = false;
    CFunctionCommand first([&] {
        // Writing "b" calls this listener again. The flag keeps it from starting a second thread,
        // which would never be joined and would end the program when adder is destroyed.
        if (!std::exchange(started, true))
            adder = std::thread([&] {
                // Holds the thread back until the notification is under way, so that it tries to
                // add its listener in the middle of it.
                inside.Wait(-1);
                text.GetValueChangedEventProvider()->AddListener(late);
            });
        inside.Set();
    });
    text.GetValueChangedEventProvider()->AddListener(first);
    text.SetValue("a");
    EXPECT_EQ(lateRuns, 0);
    // Joining first makes sure the late listener is registered before "b" is written; otherwise
    // the count of 1 would depend on timing.
    adder.join();
    text.SetValue("b");
    EXPECT_EQ(lateRuns, 1);
}

TEST(CMTCaptureCurve, StartsAsTheIdentityAndKeepsClonesOfWrittenFunctions)
{
    // A null lock is accepted.
    CMTCaptureCurve curve(nullptr);
    EXPECT_EQ(curve.GetValue().Evaluate(0.25), 0.25);
    // A negative input shows that the identity is not clamped to the range 0 to 1.
    EXPECT_EQ(curve.GetValue().Evaluate(-3), -3);
    SCounts counts(curve);
    Velmor::Math::CConstantFunction half(0.5);
    curve.SetValue(half);
    EXPECT_NE(&curve.GetValue(), &half);
    EXPECT_EQ(curve.GetValue().Evaluate(7), 0.5);
    EXPECT_EQ(counts.changed.runs, 1);
    EXPECT_EQ(counts.set.runs, 1);
}

TEST(CMTCaptureSurface, StartsAsAcloneOfItsInfoDefault)
{
    CCriticalSection lock;
    CMTCaptureSurface surface(&lock);
    // Another address but the same result: the surface owns a clone and does not point at the
    // function its info holds.
    EXPECT_NE(&surface.GetValue(), surface.GetInfo().GetDefaultFunction());
    EXPECT_EQ(surface.GetValue().Evaluate(1, 2), surface.GetInfo().GetDefaultFunction()->Evaluate(1, 2));
}

TEST(CMTCaptureCustomProperty, StoresAcloneOnlyOfAValueTheHeldOneFindsDifferent)
{
    CCriticalSection lock;
    CMTCaptureCustomProperty property(&lock);
    EXPECT_NE(dynamic_cast<const CEmptyDynamicPropertyValue*>(&property.GetValue()), nullptr);
    SCounts counts(property);

    CNumberValue one(1);
    property.SetValue(one);
    const IDynamicPropertyValue* held = &property.GetValue();
    EXPECT_NE(held, &one);
    EXPECT_EQ(counts.changed.runs, 1);

    // Another object with the same number, so only a comparison by content can find it equal.
    CNumberValue alsoOne(1);
    property.SetValue(alsoOne);
    EXPECT_EQ(&property.GetValue(), held); // not stored again
    EXPECT_EQ(counts.changed.runs, 1);
    EXPECT_EQ(counts.set.runs, 2);

    // The argument is a temporary that is gone after this statement; the property can be read
    // below only because it stored a clone.
    property.SetValue(CNumberValue(2));
    EXPECT_EQ(dynamic_cast<const CNumberValue&>(property.GetValue()).number, 2);
    EXPECT_EQ(counts.changed.runs, 2);
}

// Objects of one owner share its lock: writers on two threads are serialised by it, and every
// write's listeners see the object's own value, never a half-replaced one.
TEST(CMTCaptureString, WritersOnTwoThreadsAreSerialisedByTheSharedLock)
{
    CCriticalSection lock;
    CMTCaptureString text(&lock);
    CMTCaptureCustomProperty property(&lock);
    int consistent = 0; // listeners run under the shared lock
    // Plain integers are enough: the lock that serialises the listeners also guards both counters,
    // and the test reads them only after joining both threads.
    int notifications = 0;
    CFunctionCommand check([&] {
        ++notifications;
        const char* value = text.GetValue();
        if (value != nullptr && (std::strcmp(value, "left") == 0 || std::strcmp(value, "right") == 0))
            ++consistent;
    });
    text.GetValueChangedEventProvider()->AddListener(check);
    constexpr int writes = 300;
    auto writer = [&](const char* mine, int number) {
        for (int i = 0; i < writes; ++i)
        {
            text.SetValue(mine);
            property.SetValue(CNumberValue(number + i));
        }
    };
    // The threads write 0 to 299 and 100000 to 100299, so no number from one thread equals one
    // from the other.
    std::thread left(writer, "left", 0);
    std::thread right(writer, "right", 100000);
    left.join();
    right.join();
    EXPECT_EQ(consistent, notifications);
    // The count depends on how the threads interleave, since writing the text already held raises
    // no change. It lies between 1, for the first write over the empty text, and 600.
    EXPECT_GE(notifications, 1);
}
