/*
 * Covers the description of a parameter: its type, texts, range, value-to-text converter, position
 * mapper and metadata, and what copying does to them. Owned converters are shared between copies
 * and cloned when one info asks to change its own, while mappers and metadata are cloned on
 * copying. An info that was given no mapper uses an embedded linear one that follows its range and
 * type; the clone in a copy keeps the range of the moment it was taken. Counts of notifications
 * and of live converters make changes and releases visible.
 */
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::SNotifyCounter;
using Velmor::DataModel::Testing::TextOf;

namespace
{

/** Counts its live instances, to see releases. */
class CCountedConverter final : public IParamValueToText
{
public:
    // The counter is held by reference, so it has to outlive the converters and their clones.
    explicit CCountedConverter(int& alive) : mAlive(alive) { ++mAlive; }
    ~CCountedConverter() override { --mAlive; }
    void ValueToText(char*& out, double) const override { out = new char[1]{}; }
    bool TextToValue(const char*, double&) const override { return false; }
    // Clones report to the same counter, which makes copies made inside an info visible.
    IParamValueToText* Clone() const override { return new CCountedConverter(mAlive); }

private:
    int& mAlive;
};

} // namespace

TEST(CParamInfo, FreshInfoIsARealZeroRangeWithDefaultText)
{
    const CParamInfo info;
    EXPECT_EQ(info.GetType(), EParamType::Real);
    EXPECT_STREQ(info.GetUnit(), "");
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_EQ(info.GetMinValue(), 0);
    EXPECT_EQ(info.GetMaxValue(), 0);
    EXPECT_EQ(info.GetDefaultValue(), 0);
    const auto* converter = dynamic_cast<const CParamValueToText*>(info.GetValueToText());
    ASSERT_NE(converter, nullptr);
    EXPECT_STREQ(converter->GetFormat(), "%.2f");
    EXPECT_STREQ(converter->GetContent(), "{value}");
    EXPECT_EQ(TextOf(info, 1), "1.00");
    EXPECT_NE(dynamic_cast<const CLinearPositionMapper*>(info.GetPositionMapper()), nullptr);

    // A null unit is kept as null, unlike the empty text of a fresh info, and a null converter
    // selects a default by type, here without decimals.
    const CParamInfo boolean(EParamType::Boolean, "Bypass", nullptr, nullptr, nullptr, 0, 1, 0);
    EXPECT_EQ(boolean.GetUnit(), nullptr);
    EXPECT_EQ(TextOf(boolean, 1), "1");
    EXPECT_STREQ(dynamic_cast<const CParamValueToText*>(boolean.GetValueToText())->GetFormat(), "%.0f");
}

TEST(CParamInfo, SettersNotifyOnlyOnRealChangesExceptUnit)
{
    CParamInfo info(EParamType::Real, "Gain", "dB", "", nullptr, -20, 20, 0);
    SNotifyCounter counter(info);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    info.SetMinValue(-20);
    // NaN is ignored rather than stored, and like the repeated minimum and type it raises nothing.
    info.SetMaxValue(nan);
    info.SetDefaultValue(nan);
    info.SetType(EParamType::Real);
    EXPECT_EQ(counter.Take(), 0);
    EXPECT_EQ(info.GetMaxValue(), 20);

    info.SetUnit("dB");
    EXPECT_EQ(counter.Take(), 1);
    // The argument points into the info's own storage, so the new text has to be copied before the
    // old one is released.
    info.SetUnit(info.GetUnit()); // its own text
    EXPECT_STREQ(info.GetUnit(), "dB");
    info.SetUnit(nullptr);
    EXPECT_EQ(info.GetUnit(), nullptr);
    EXPECT_EQ(counter.Take(), 2);

    info.SetMinValue(-40);
    info.SetMaxValue(40);
    info.SetDefaultValue(3);
    info.SetType(EParamType::Integer);
    EXPECT_EQ(counter.Take(), 4);
    // The embedded mapper followed the range and the type.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(0), 0.5);
    // 0.51 of -40..40 is 0.8, which the Integer type rounds to 1.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.51), 1);
}

TEST(CParamInfo, ConverterAndMapperAreReleasedOnlyWhenOwned)
{
    int alive = 0;
    {
        CParamInfo info(EParamType::Real, "x", "", "", new CCountedConverter(alive), 0, 1, 0);
        EXPECT_EQ(alive, 1);
        info.SetValueToText(new CCountedConverter(alive), true);
        EXPECT_EQ(alive, 1); // the first owned one went exactly once

        CCountedConverter borrowed(alive);
        info.SetValueToText(&borrowed, false);
        // The one left is borrowed itself; the owned converter before it was released.
        EXPECT_EQ(alive, 1);
        info.SetValueToText(&borrowed, true); // same pointer: only the flag changes
        // Ownership has to be taken back before the next replacement: borrowed lives on the stack
        // and must not be deleted by the info.
        info.SetValueToText(&borrowed, false);
        info.SetValueToText(new CCountedConverter(alive), true);
        EXPECT_EQ(alive, 2); // the borrowed one is still alive
    }
    EXPECT_EQ(alive, 0);
}

TEST(CParamInfo, CopiesShareOwnedConvertersAndOwnClonedMappers)
{
    CParamInfo source(EParamType::Real, "Cutoff", "Hz", "Filter", nullptr, 0, 100, 50);
    CParamInfo copy(source);
    EXPECT_STREQ(copy.GetUnit(), "Hz");
    EXPECT_EQ(copy.GetValueToText(), source.GetValueToText());
    EXPECT_NE(copy.GetPositionMapper(), source.GetPositionMapper());

    // The copy maps through the clone taken at copy time; the source's embedded mapper follows.
    copy.SetMaxValue(200);
    source.SetMaxValue(200);
    EXPECT_EQ(copy.GetMaxValue(), 200);
    // The copy's clone still spans 0..100, so 50 is at 50 / 100; the source's mapper now spans
    // 0..200, so 50 is at 50 / 200.
    EXPECT_DOUBLE_EQ(copy.GetPositionMapper()->ValueToPosition(50), 0.5);
    EXPECT_DOUBLE_EQ(source.GetPositionMapper()->ValueToPosition(50), 0.25);

    CParamInfo logarithmic(EParamType::Real, "Freq", "Hz", "", nullptr, 20, 20000, 1000,
                           new CLogPositionMapper(EParamType::Real, 20, 20000));
    CParamInfo target;
    SNotifyCounter counter(target);
    target.CopyFrom(logarithmic);
    // Copying many fields raises one notification, not one for each.
    EXPECT_EQ(counter.Take(), 1);
    EXPECT_STREQ(target.GetName(), "Freq");
    EXPECT_EQ(target.GetDefaultValue(), 1000);
    // 632.456 is the square root of 20 * 20000, the middle of the range on a logarithmic scale.
    EXPECT_NEAR(target.GetPositionMapper()->ValueToPosition(632.456), 0.5, 1e-4);

    // Copying an info onto itself must keep its text and mapper usable, and still raises one
    // notification.
    target.CopyFrom(static_cast<const IConstParamInfo&>(target)); // itself
    EXPECT_STREQ(target.GetUnit(), "Hz");
    EXPECT_NEAR(target.GetPositionMapper()->ValueToPosition(632.456), 0.5, 1e-4);
    EXPECT_EQ(counter.Take(), 1);

    const CParamInfo enumerated(EParamType::Integer, "Mode", nullptr, "", new CEnumToText("A;B", 0), 0, 1, 0);
    target.CopyInfoFrom(enumerated);
    EXPECT_EQ(counter.Take(), 1);
    EXPECT_EQ(TextOf(target, 1), "B");
    EXPECT_EQ(target.GetUnit(), nullptr);
}

TEST(CParamInfo, ACopyMapsWithTheRangeOfItsSourceAtCopyTimeWhateverChangesAfter)
{
    struct Case
    {
        const char* label;
        void (*change)(CParamInfo&);
    };
    const Case cases[] = {
        {"min", [](CParamInfo& info) { info.SetMinValue(50); }},
        {"max", [](CParamInfo& info) { info.SetMaxValue(400); }},
        {"type", [](CParamInfo& info) { info.SetType(EParamType::Integer); }},
        {"copied over",
         [](CParamInfo& info) { info.CopyFrom(CParamInfo(EParamType::Real, "", "", "", nullptr, 0, 8, 0)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        CParamInfo source(EParamType::Real, "Level", "", "", nullptr, 0, 100, 0);
        CParamInfo copy(source);
        CParamInfo assigned;
        assigned.CopyFrom(source);
        // Taken before the changes and left alone, so it shows that its mapper depends neither on
        // copy nor on source.
        const CParamInfo copyOfCopy(copy);
        c.change(source);
        c.change(copy);
        c.change(assigned);
        // Copied over, an info maps with the range of what it was copied from last.
        const bool replaced = std::string(c.label) == "copied over";
        const CParamInfo* changed[] = {&copy, &assigned};
        for (const CParamInfo* info : changed)
        {
            // 25 is 0.25 of 0..100. After copying from a 0..8 info it is 25 / 8 = 3.125: positions
            // outside 0..1 are not clamped here.
            EXPECT_DOUBLE_EQ(info->GetPositionMapper()->ValueToPosition(25), replaced ? 25.0 / 8 : 0.25);
            EXPECT_DOUBLE_EQ(info->GetPositionMapper()->PositionToValue(0.5), replaced ? 4.0 : 50.0);
        }
        EXPECT_DOUBLE_EQ(copyOfCopy.GetPositionMapper()->ValueToPosition(25), 0.25);
    }

    // A mapper set on the copy replaces the copied one for good.
    CParamInfo copy(CParamInfo(EParamType::Real, "Level", "", "", nullptr, 0, 100, 0));
    copy.SetPositionMapper(new CLogPositionMapper(EParamType::Real, 1, 100), true);
    copy.SetMaxValue(1000);
    // 10 lies halfway between 1 and 100 on a logarithmic scale. A mapper stretched to 1000 would
    // give a third.
    EXPECT_NEAR(copy.GetPositionMapper()->ValueToPosition(10), 0.5, 1e-12);
}

TEST(CParamInfo, ASharedConverterIsNeverChangedOrReleasedUnderAnotherInfo)
{
    CParamInfo source(EParamType::Real, "Gain", "dB", "", new CParamValueToText("%.1f", false, "{value}"), -10, 10, 0);
    CParamInfo copy(source);
    ASSERT_EQ(copy.GetValueToText(), source.GetValueToText());
    EXPECT_EQ(TextOf(copy, 1.5), TextOf(source, 1.5));

    // Asking to change it gives the asker a converter of its own.
    auto* own = dynamic_cast<CParamValueToText*>(copy.GetValueToTextForChange());
    ASSERT_NE(own, nullptr);
    // The request replaced the shared converter in copy by a clone, so the new format reaches copy
    // alone.
    EXPECT_NE(copy.GetValueToText(), source.GetValueToText());
    own->SetFormat("%.3f");
    EXPECT_EQ(TextOf(copy, 1.5), "1.500");
    EXPECT_EQ(TextOf(source, 1.5), "1.5");
    EXPECT_EQ(source.GetValueToTextForChange(), source.GetValueToText()); // no longer shared: no clone

    // Infos of a kind share the default converter; kinds with another format do not.
    const CParamInfo real(EParamType::Real, "a", "", "", nullptr, 0, 1, 0);
    const CParamInfo otherReal(EParamType::Real, "b", "", "", nullptr, 0, 1, 0);
    const CParamInfo whole(EParamType::Integer, "c", "", "", nullptr, 0, 1, 0);
    EXPECT_EQ(real.GetValueToText(), otherReal.GetValueToText());
    EXPECT_NE(real.GetValueToText(), whole.GetValueToText());

    int alive = 0;
    {
        // A borrowed converter is cloned by copies: its owner may let it go before them.
        auto borrowed = std::make_unique<CCountedConverter>(alive);
        CParamInfo lender(EParamType::Real, "x", "", "", nullptr, 0, 1, 0);
        lender.SetValueToText(borrowed.get(), false);
        const CParamInfo borrower(lender);
        EXPECT_NE(borrower.GetValueToText(), borrowed.get());
        EXPECT_EQ(alive, 2);
        // lender drops its pointer first, since the next line destroys what it points to.
        lender.SetValueToText(new CCountedConverter(alive), true);
        borrowed.reset();
        // Left are lender's new converter and the clone in borrower, which did not need the
        // original.
        EXPECT_EQ(alive, 2);

        // Ownership of a converter shared with a copy is not given up: the copy still uses it.
        auto* given = new CCountedConverter(alive);
        CParamInfo owner(EParamType::Real, "y", "", "", given, 0, 1, 0);
        const CParamInfo sharer(owner);
        // given is still released along with the infos, as the final count of 0 shows.
        owner.SetValueToText(given, false);
        EXPECT_EQ(sharer.GetValueToText(), given);
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

namespace
{
// Metadata reduced to a tag. A clone carries the same tag at another address, so a test can tell
// whose metadata an info holds and whether it was cloned.
class CTaggedMetadata final : public Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CTaggedMetadata(int tag) : mTag(tag) {}
    void* GetObject(const char*, const char*, void*) const override { return nullptr; }
    bool HasObject(const char*, const char*) const override { return false; }
    Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CTaggedMetadata(mTag); }
    int mTag;
};

// Gives -1 when the info has no metadata or metadata of another class, since the cast yields null
// in both cases.
int ParamTagOf(const IConstParamInfo& info)
{
    const auto* metadata = dynamic_cast<const CTaggedMetadata*>(info.GetMetadata());
    return metadata != nullptr ? metadata->mTag : -1;
}
} // namespace

TEST(CParamInfo, CopyInfoFromKeepsTheMetadataCopyFromReplacesIt)
{
    const CTaggedMetadata sourceMetadata(1);
    const CTaggedMetadata targetMetadata(2);
    const CParamInfo source(EParamType::Real, "a", "", "", nullptr, 0, 1, 0, nullptr, &sourceMetadata);

    CParamInfo target(EParamType::Real, "b", "", "", nullptr, 0, 1, 0, nullptr, &targetMetadata);
    target.CopyInfoFrom(source);
    EXPECT_STREQ(target.GetName(), "a");
    // The name came over, but tag 2 shows that target kept its own metadata.
    EXPECT_EQ(ParamTagOf(target), 2);

    target.CopyFrom(source);
    EXPECT_EQ(ParamTagOf(target), 1);
    // Same tag at another address: target holds a clone.
    EXPECT_NE(target.GetMetadata(), source.GetMetadata());
}
