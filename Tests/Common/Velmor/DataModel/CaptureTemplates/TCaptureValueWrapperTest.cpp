/*
 * Checks how a wrapper turns one getter and setter pair of an owner into a value that can be read,
 * written and listened to. COwner counts its setter calls and notifies only on a real change, so
 * the tests can tell a write that reached the owner from one that altered it. Numbers travel as
 * double and are converted to the owner's type on writing. Notifications come either from the
 * wrapper's own provider or from one handed in, and two tests set these against each other. The
 * sub-struct wrapper reads a whole struct, changes one member and writes everything back.
 */
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueSubStructWrapper.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Velmor;
using namespace Velmor::DataModel;
using Objects::CParamInfo;
using Objects::CStringInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;
using Velmor::DataModel::Testing::CCallback;

namespace
{

enum class EShape : unsigned
{
    Round = 0,
    Square = 1,
    // The gap in the numbering makes a read of 7.0 prove that the number itself is passed on, not
    // the position in the list.
    Star = 7,
};

// An owner that counts its setter calls and notifies its own event on a real change.
class COwner
{
public:
    bool GetFlag() const { return flag; }
    void SetFlag(bool value) { Set(flag, value); }
    int GetCount() const { return count; }
    void SetCount(int value) { Set(count, value); }
    EShape GetShape() const { return shape; }
    // The setter takes int while the getter returns EShape, which is why CShapeWrapper names two
    // types.
    void SetShape(int value) { Set(shape, static_cast<EShape>(value)); }
    float GetLevel() const { return level; }
    void SetLevel(float value) { Set(level, value); }
    const char* GetName() const { return name.c_str(); }
    // Building a std::string here makes Set compare the text and keep a copy, so the caller's
    // pointer need not outlive the call.
    void SetName(const char* value) { Set(name, std::string(value)); }
    Core::C2DSize GetSize() const { return size; }
    void SetSize(const Core::C2DSize& value)
    {
        // Counts every call, even with an equal size, and notifies nobody, so sizeWrites tells
        // whether the wrapper wrote at all.
        ++sizeWrites;
        size = value;
    }

    bool flag = false;
    int count = 0;
    EShape shape = EShape::Round;
    float level = 0.1f;
    std::string name = "owner";
    Core::C2DSize size{200, 100};
    int setterCalls = 0;
    int sizeWrites = 0;
    Core::CEventProvider changed;

private:
    template <class V>
    void Set(V& field, const V& value)
    {
        // Counted before the comparison, so writing an equal value raises setterCalls but sends no
        // notification.
        ++setterCalls;
        if (field == value)
            return;
        // Stored before notifying, so a listener that reads the owner sees the new value.
        field = value;
        changed.Notify();
    }
};

using CFlagWrapper = TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, bool, bool>;
using CCountWrapper = TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, int, int>;
using CShapeWrapper = TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, EShape, int>;
using CLevelWrapper = TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, float, float>;
using CNameWrapper = TCaptureValueWrapper<COwner, IConstStringInfo, CStringInfo, const char*, const char*>;
using CWidthWrapper = TCaptureValueSubStructWrapper<COwner, IConstParamInfo, CParamInfo, Core::C2DSize, int, int>;

CWidthWrapper MakeWidth(COwner* owner)
{
    // GetSize and SetSize move the whole struct; GetWidth and SetWidth reach the one member in
    // between.
    return CWidthWrapper(owner, &COwner::GetSize, &Core::C2DSize::GetWidth, &Core::C2DSize::SetWidth, &COwner::SetSize);
}

} // namespace

TEST(TCaptureValueWrapper, ConvertsWritesToTheOwnersType)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct
    {
        double written;
        // In these rows 0.5 becomes true although it is 0 as an int, so the test for zero is made
        // before any truncation.
        bool flag;
        // Fractions are cut towards zero (2.9 gives 2, -2.9 gives -2) and numbers beyond int stop
        // at its limits, so 1e12 gives kMax.
        int count;
        // Compared with this column only for written values from 0 to below 100; in the negative
        // and 1e12 rows it is a filler.
        unsigned shape;
    } cases[] =
        {
            {1.0, true, 1, 1},     {0.5, true, 0, 0}, {0.0, false, 0, 0},    {2.9, true, 2, 2},
            {-2.9, true, -2, 0},   {7.0, true, 7, 7}, {1e12, true, kMax, 0}, {-1e12, true, kMin, 0},
            {kNaN, false, 42, 42}, // NaN: a boolean writes false, the others keep the owner's value
        };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        COwner owner;
        // The starting values 42 and true are chosen for the NaN row: a count or shape that was
        // written, or a flag that was kept, would show.
        owner.count = 42;
        owner.shape = static_cast<EShape>(42);
        owner.flag = true;
        CFlagWrapper flag(&owner, &COwner::GetFlag, &COwner::SetFlag);
        CCountWrapper count(&owner, &COwner::GetCount, &COwner::SetCount);
        CShapeWrapper shape(&owner, &COwner::GetShape, &COwner::SetShape);
        flag.SetValue(c.written);
        count.SetValue(c.written);
        // Enumerations take the truncated value as it is; negative ones read back unsigned.
        if (c.written >= 0.0 || std::isnan(c.written))
            shape.SetValue(c.written);
        EXPECT_EQ(owner.flag, c.flag);
        EXPECT_EQ(owner.count, c.count);
        if (c.written >= 0.0 && c.written < 100.0)
        {
            EXPECT_EQ(static_cast<unsigned>(owner.shape), c.shape);
        }
        if (std::isnan(c.written))
        {
            EXPECT_EQ(static_cast<unsigned>(owner.shape), 42u);
        }
    }
}

TEST(TCaptureValueWrapper, ReadsTheOwnerThroughItsGetter)
{
    COwner owner;
    owner.flag = true;
    owner.count = -5;
    owner.shape = EShape::Star;
    CFlagWrapper flag(&owner, &COwner::GetFlag, &COwner::SetFlag);
    CCountWrapper count(&owner, &COwner::GetCount, &COwner::SetCount);
    CShapeWrapper shape(&owner, &COwner::GetShape, &COwner::SetShape);
    CLevelWrapper level(&owner, &COwner::GetLevel, &COwner::SetLevel);
    CNameWrapper name(&owner, &COwner::GetName, &COwner::SetName);
    EXPECT_EQ(flag.GetValue(), 1.0);
    EXPECT_EQ(count.GetValue(), -5.0);
    EXPECT_EQ(shape.GetValue(), 7.0);
    EXPECT_EQ(level.GetValue(), static_cast<double>(0.1f)); // the float, widened exactly
    // 0.1f widened to double is not the double 0.1, so equality here would mean the value had been
    // rounded on the way.
    EXPECT_NE(level.GetValue(), 0.1);
    EXPECT_STREQ(name.GetValue(), "owner");
    // On char pointers EXPECT_EQ compares addresses, where EXPECT_STREQ above compares the text.
    EXPECT_EQ(name.GetValue(), owner.name.c_str()); // not copied

    name.SetValue("renamed");
    EXPECT_EQ(owner.name, "renamed");
}

TEST(TCaptureValueWrapper, WithoutOwnerReadsTheInfosDefaultAndStillNotifies)
{
    // With a null owner there is nothing to call the member pointers on, so reads fall back: the
    // number to the default 3.0 in the wrapper's info, the string to empty text.
    CCountWrapper count(nullptr, &COwner::GetCount, &COwner::SetCount);
    count.GetInfoForChange().SetDefaultValue(3.0);
    CNameWrapper name(nullptr, &COwner::GetName, &COwner::SetName);
    CCallback listener;
    count.GetValueChangedEventProvider()->AddListener(listener);

    EXPECT_EQ(count.GetValue(), 3.0);
    EXPECT_STREQ(name.GetValue(), "");
    // The 9.0 is dropped, yet the wrapper's own provider still notifies once.
    count.SetValue(9.0);
    EXPECT_EQ(count.GetValue(), 3.0);
    EXPECT_EQ(listener.count, 1);
    // The listener is declared after the wrapper and destroyed before it, so it is taken off the
    // provider first.
    count.GetValueChangedEventProvider()->PurgeListener(&listener);
}

TEST(TCaptureValueWrapper, OwnProviderFiresOnEveryWriteButMissesDirectChanges)
{
    COwner owner;
    owner.flag = true;
    CFlagWrapper flag(&owner, &COwner::GetFlag, &COwner::SetFlag);
    CCallback listener;
    flag.GetValueChangedEventProvider()->AddListener(listener);

    flag.SetValue(1.0); // unchanged: the setter is still called and the event still fires
    EXPECT_EQ(owner.setterCalls, 1);
    EXPECT_EQ(listener.count, 1);
    // A direct change notifies owner.changed, which this wrapper was not given, so the listener
    // stays at 1 while the next read still returns the new value.
    owner.SetFlag(false);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(flag.GetValue(), 0.0);
    flag.GetValueChangedEventProvider()->PurgeListener(&listener);
}

TEST(TCaptureValueWrapper, OwnerProviderFiresOnlyOnRealChangesFromAnySide)
{
    COwner owner;
    // With the owner's provider handed in, the wrapper adds no notification of its own: writing
    // 0.0 over 0 reaches Set, which returns before Notify.
    CCountWrapper count(&owner, &COwner::GetCount, &COwner::SetCount, &owner.changed);
    CCallback listener;
    count.GetValueChangedEventProvider()->AddListener(listener);

    count.SetValue(0.0);
    EXPECT_EQ(listener.count, 0);
    count.SetValue(4.0);
    EXPECT_EQ(listener.count, 1);
    owner.SetCount(5);
    EXPECT_EQ(listener.count, 2);
    owner.changed.PurgeListener(&listener);
}

TEST(TCaptureValueWrapper, GesturesGoToTheOwnCaptureOrTheOneHandedIn)
{
    COwner owner;
    CCountWrapper own(&owner, &COwner::GetCount, &COwner::SetCount);
    CCallback begins;
    CCallback ends;
    own.GetBeginCaptureEventProvider()->AddListener(begins);
    own.GetEndCaptureEventProvider()->AddListener(ends);
    // An end without a begin raises nothing and the second begin is ignored, so these four calls
    // give one begin and one end event.
    own.EndCapture();
    own.BeginCapture();
    own.BeginCapture();
    EXPECT_TRUE(own.IsCapturing());
    own.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);

    Core::CCapture shared;
    // Both wrappers share the owner but not the gesture state: the begin of mirror goes into
    // shared and leaves own idle.
    CCountWrapper mirror(&owner, &COwner::GetCount, &COwner::SetCount, nullptr, &shared);
    mirror.BeginCapture();
    EXPECT_TRUE(shared.IsCapturing());
    EXPECT_FALSE(own.IsCapturing());
    own.GetBeginCaptureEventProvider()->PurgeListener(&begins);
    own.GetEndCaptureEventProvider()->PurgeListener(&ends);
}

TEST(TCaptureValueSubStructWrapper, WritesOneMemberAndKeepsTheOthers)
{
    COwner owner;
    CWidthWrapper width = MakeWidth(&owner);
    EXPECT_EQ(width.GetValue(), 200.0);
    // Starting from 200 by 100, this cuts 150.7 to 150 and stores 150 by 100 in a single SetSize
    // call.
    width.SetValue(150.7);
    EXPECT_EQ(owner.size.GetWidth(), 150);
    EXPECT_EQ(owner.size.GetHeight(), 100);
    EXPECT_EQ(owner.sizeWrites, 1);

    // NaN stops before SetSize, so the struct is not even written back unchanged.
    width.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(owner.sizeWrites, 1);
    EXPECT_EQ(owner.size.GetWidth(), 150);
    width.SetValue(1e20);
    EXPECT_EQ(owner.size.GetWidth(), std::numeric_limits<int>::max());

    CWidthWrapper orphan = MakeWidth(nullptr);
    orphan.GetInfoForChange().SetDefaultValue(12.0);
    EXPECT_EQ(orphan.GetValue(), 12.0);
}
