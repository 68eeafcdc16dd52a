/*
 * Checks how the capture objects for curves, surfaces, strings and custom properties start out,
 * store a written value and report it. A CEvents recorder is attached to the object under test,
 * and its log shows in order what each SetValue call raised: an 's' for every write, with a 'c'
 * before it when the object took a new value. The helper types count live functions, refuse to be
 * cloned on demand, and mark a value each time a property initializer runs on it.
 */
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;

namespace
{

/** Records value-changed as 'c' and value-set as 's'. */
class CEvents
{
public:
    // The log starts empty when the listeners are added, so create the recorder after any setup
    // writes that should not show up in it.
    template <class TObject>
    explicit CEvents(TObject& object)
    {
        object.GetValueChangedEventProvider()->AddListener(&mChanged);
        object.GetValueSetEvent().AddListener(&mSet);
    }
    std::string log;

private:
    void Changed() { log += 'c'; }
    void Set() { log += 's'; }
    Core::TCommand<CEvents> mChanged{this, &CEvents::Changed};
    Core::TCommand<CEvents> mSet{this, &CEvents::Set};
};

/** A function that counts the live instances of its kind. */
class CCountedFunction : public Math::CConstantFunction
{
public:
    explicit CCountedFunction(double value) : Math::CConstantFunction(value) { ++sAlive; }
    ~CCountedFunction() override { --sAlive; }
    // Goes through the counting constructor, because the implicit copy constructor would not raise
    // sAlive while the destructor would still lower it. The argument 0 is arbitrary, as the
    // function is constant.
    Math::IFunction* Clone() const override { return new CCountedFunction(Evaluate(0)); }
    static inline int sAlive = 0;
};

/** A property value with one number; a tag marks what an initializer did to it. */
class CStoredNumberValue : public IDynamicPropertyValue
{
public:
    explicit CStoredNumberValue(int number) : number(number) {}
    void* QueryInterface(const char*) override { return nullptr; }
    const void* QueryInterface(const char*) const override { return nullptr; }
    // Returns null while failClone is set. The tag travels with the clone so that a mark is not
    // lost, but failClone does not, so a clone can itself be cloned.
    IDynamicPropertyValue* Clone() const override
    {
        if (failClone)
            return nullptr;
        auto* clone = new CStoredNumberValue(number);
        clone->tag = tag;
        return clone;
    }
    // The tag is left out on purpose: numbers 1 and 1 with tags 1 and 2 count as equal, which lets
    // a test see a rewritten value that is not reported as changed. A value of another type is
    // unequal.
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* value = dynamic_cast<const CStoredNumberValue*>(&other);
        return value != nullptr && value->number == number;
    }
    const char* GetTypeId() const override { return "{00000000-0000-0000-0000-00000000C0DE}"; }
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

    int number;
    int tag = 0;
    bool failClone = false;
};

// Logs 'C' or '0' on connecting, depending on whether an info was given, 'D' on disconnecting and
// 'X' on each run. The tag it writes is its own run count, so tag 2 means the second run of the
// same initializer.
class CTaggingInit : public ICustomPropertyInit
{
public:
    explicit CTaggingInit(std::string& log) : mLog(log) {}
    void Connect(const IConstCustomPropertyInfo* info) override { mLog += info != nullptr ? 'C' : '0'; }
    void Disconnect() override { mLog += 'D'; }
    void Execute(IDynamicPropertyValue* value) override
    {
        mLog += 'X';
        // The cast is unchecked, so a property using this initializer must be given
        // CStoredNumberValue objects and no others.
        static_cast<CStoredNumberValue*>(value)->tag = ++mRuns;
    }

private:
    std::string& mLog;
    int mRuns = 0;
};

// Returns null for the first `failures` calls and an initializer after that, logging 'F' either
// way. The initializers write into this factory's log by reference, so the factory must outlive
// them.
class CInitFactory : public ICustomPropertyInitFactory
{
public:
    ICustomPropertyInit* CreateInit() override
    {
        log += 'F';
        return ++calls > failures ? new CTaggingInit(log) : nullptr;
    }
    std::string log;
    int calls = 0;
    int failures = 0;
};

// The reference cast throws std::bad_cast when the property holds another type, such as its
// default value, so a wrong type fails the test instead of being read as a number.
const CStoredNumberValue& Held(CCaptureCustomProperty& property)
{
    return dynamic_cast<const CStoredNumberValue&>(property.GetValue());
}

} // namespace

TEST(CCaptureCurve, StartsFromTheIdentityWhenGivenNoFunction)
{
    CCaptureCurve curve;
    EXPECT_EQ(curve.GetValue().Evaluate(0.3), 0.3);
    EXPECT_EQ(curve.GetValue().Evaluate(-7.0), -7.0);
}

// Pins down that a curve compares functions by address, not by result, and that a written function
// is cloned while one given to the constructor is used as it is.
TEST(CCaptureCurve, HoldsAGivenFunctionItselfOwnedOrBorrowed)
{
    {
        CCountedFunction borrowed(2);
        {
            CCaptureCurve curve(&borrowed, false);
            EXPECT_EQ(&curve.GetValue(), &borrowed);
            CEvents events(curve);
            curve.SetValue(curve.GetValue());
            EXPECT_EQ(events.log, "s");
            curve.SetValue(borrowed);
            EXPECT_EQ(events.log, "ss");

            // The twin gives the same result as the held function but is another object, so the
            // write counts as a change and a clone is stored.
            CCountedFunction twin(2);
            curve.SetValue(twin);
            EXPECT_EQ(events.log, "sscs");
            EXPECT_NE(&curve.GetValue(), &twin);
            EXPECT_NE(&curve.GetValue(), &borrowed);
            EXPECT_EQ(curve.GetValue().Evaluate(0), 2.0);
        }
        // The curve has deleted its clone of the twin but not the borrowed function, which is the
        // one still alive.
        EXPECT_EQ(CCountedFunction::sAlive, 1);
    }
    {
        CCaptureCurve owner(new CCountedFunction(5), true);
        EXPECT_EQ(CCountedFunction::sAlive, 1);
    }
    EXPECT_EQ(CCountedFunction::sAlive, 0);
}

TEST(CCaptureSurface, StartsFromTheInfoDefaultOrAGivenFunction)
{
    CCaptureSurface plain;
    EXPECT_NE(&plain.GetValue(), plain.GetInfo().GetDefaultFunction());

    Math::CConstantBinaryFunction borrowed(4);
    CCaptureSurface surface(&borrowed, false);
    EXPECT_EQ(&surface.GetValue(), &borrowed);
    CEvents events(surface);
    surface.SetValue(plain.GetValue());
    EXPECT_EQ(events.log, "cs");
    EXPECT_NE(&surface.GetValue(), &plain.GetValue());
}

TEST(CCaptureString, NeverStartsAsNullButMayHoldNullLater)
{
    // Null is turned into an empty text at construction only; a later SetValue(nullptr) is stored
    // as null.
    const struct
    {
        const char* initial;
        const char* expected;
    } cases[] = {{nullptr, ""}, {"", ""}, {"abc", "abc"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.initial != nullptr ? c.initial : "null");
        CCaptureString text(c.initial);
        ASSERT_NE(text.GetValue(), nullptr);
        EXPECT_STREQ(text.GetValue(), c.expected);
    }
    CCaptureString text("abc");
    CEvents events(text);
    text.SetValue(nullptr);
    EXPECT_EQ(text.GetValue(), nullptr);
    EXPECT_EQ(events.log, "cs");
}

TEST(CCaptureString, EqualTextsSkipStoreTextButStillNotifyValueSet)
{
    class CCountingString : public CCaptureString
    {
    public:
        int stores = 0;

    protected:
        void StoreText(const char* text) override
        {
            CCaptureString::StoreText(text);
            ++stores;
        }
    } text;
    CEvents events(text);
    const std::string copy = "abc";
    text.SetValue("abc");
    // The same characters at another address count as equal, so texts are compared by content. The
    // next write passes the object its own buffer, and that too stores nothing.
    text.SetValue(copy.c_str());
    text.SetValue(text.GetValue());
    EXPECT_EQ(text.stores, 1);
    EXPECT_EQ(events.log, "csss");
}

TEST(CCaptureCustomProperty, WithoutInitializerStoresClonesOfChangedValues)
{
    CCaptureCustomProperty property;
    EXPECT_NE(&property.GetValue(), property.GetInfo().GetDefaultValue());
    CEvents events(property);
    CStoredNumberValue one(1);
    property.SetValue(one);
    EXPECT_NE(&property.GetValue(), &one);
    const IDynamicPropertyValue* held = &property.GetValue();
    // An equal value leaves the held object in place, which is why its address stays the same and
    // only 's' is added.
    property.SetValue(CStoredNumberValue(1));
    EXPECT_EQ(&property.GetValue(), held);
    EXPECT_EQ(events.log, "css");
}

TEST(CCaptureCustomProperty, InitializerPreparesEveryWriteAndChangeFollowsIsEqual)
{
    CInitFactory factory;
    factory.failures = 1;
    CCaptureCustomProperty property(&factory);
    // The factory is not asked at construction but at the first write.
    EXPECT_EQ(factory.log, "");
    CEvents events(property);

    // The first factory call gives nothing: the plain rule applies and the next write asks again.
    property.SetValue(CStoredNumberValue(1));
    EXPECT_EQ(factory.log, "F");
    // The initializer is now connected and run once. The value is equal to the held one, so only
    // 's' is logged, yet the freshly tagged value is stored.
    property.SetValue(CStoredNumberValue(1));
    EXPECT_EQ(factory.log, "FFCX");
    EXPECT_EQ(Held(property).tag, 1);
    property.SetValue(CStoredNumberValue(1));
    EXPECT_EQ(Held(property).tag, 2);
    property.SetValue(CStoredNumberValue(3));
    EXPECT_EQ(Held(property).number, 3);
    EXPECT_EQ(factory.log, "FFCXXX");
    // The four writes give "cs", "s", "s" and "cs": only the first and the last bring a number
    // that differs from the held value.
    EXPECT_EQ(events.log, "cssscs");
}

TEST(CCaptureCustomProperty, AValueThatCannotBeClonedLeavesTheHeldOne)
{
    CInitFactory factory;
    CCaptureCustomProperty property(&factory);
    property.SetValue(CStoredNumberValue(2));
    CEvents events(property);
    CStoredNumberValue broken(5);
    broken.failClone = true;
    // The clone is null, so the held 2 stays and no change is reported, but the value-set event is
    // still raised.
    property.SetValue(broken);
    EXPECT_EQ(Held(property).number, 2);
    EXPECT_EQ(events.log, "s");
}
