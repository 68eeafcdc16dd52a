/*
 * Checks how model values are written to and read from in-memory data streams, both as plain
 * values and as typed records with a null flag, a class id and a content object. The tests fill a
 * stream by hand or through a serializer, read it back into a model object, and compare both the
 * returned answer and the value the object ends up with. The stream's mode flag decides what a
 * missing value means: without the flag the object falls back to its default and the read fails,
 * with it the object keeps what it holds and the read succeeds.
 */
#include "Velmor/DataModel/ModelValueSerializers.h"

#include "MetadataTestObjects.h"
#include "Support/StreamProbes.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Serialization::CMemDataObject;
using Serialization::CReadDataStreamAttribute;
using Serialization::CWriteDataStreamAttribute;
using Velmor::Testing::CWriteWith;

namespace
{

using IParam = TICaptureObject<double, IConstParamInfo>;
using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
using IString = TICaptureObject<const char*, IConstStringInfo>;
using ICurve = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
using ISurface = TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using IProperty = TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;

/** A typed record written by hand: "isNull" (-1 leaves it out), "type" (null leaves it out) and
    a content object holding "value" (NaN: an empty content object). */
struct SRecord final : Serialization::ISerialize
{
    // Leaves present false, so an empty initialiser in a case table means that no record is
    // written at all.
    SRecord() = default;
    SRecord(bool present, int isNull, const char* type = nullptr, const char* contentName = nullptr,
            double value = std::nan(""))
        : present(present), isNull(isNull), type(type), contentName(contentName), value(value)
    {
    }

    // Each later write stands to the left of "&& written", so it is still attempted after an
    // earlier one has failed, while the result stays false.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        // 0 stores false and 1 stores true; a negative value skips the write and counts as
        // success.
        bool written = isNull < 0 || stream.WriteBool("isNull", isNull == 1);
        if (type != nullptr)
            written = stream.WriteString("type", type) && written;
        if (contentName != nullptr)
        {
            const double stored = value;
            const CWriteWith content([stored](Serialization::IWriteDataStream& fields) {
                return std::isnan(stored) || fields.WriteDouble("value", stored);
            });
            written = stream.WriteObject(contentName, content) && written;
        }
        return written;
    }

    bool present = false;
    int isNull = -1;
    // Both pointers are borrowed: the texts behind them must outlive the record, as the content
    // names in the curve test outlive its case table.
    const char* type = nullptr;
    const char* contentName = nullptr;
    double value = std::nan("");
};

std::unique_ptr<CMemDataObject> MakeStream(bool modeFlag)
{
    auto stream = std::make_unique<CMemDataObject>();
    stream->SetModeFlag(modeFlag); // set before writing: nested objects take the flag they are written with
    return stream;
}

/** A property value of two numbers, each kept when the stored content lacks it. */
class CPairValue final : public IDynamicPropertyValue
{
public:
    // The record's "type" field carries this id, and the reader uses it to find the class to
    // create.
    static constexpr const char* ClassId = "{5B0E2C61-8F0A-4E0B-9D53-2A7E1C4F9B10}";

    CPairValue() = default;
    CPairValue(double a, double b) : a(a), b(b) {}

    void* QueryInterface(const char*) override { return nullptr; }
    const void* QueryInterface(const char*) const override { return nullptr; }
    IDynamicPropertyValue* Clone() const override { return new CPairValue(a, b); }
    bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        // The pointer form of dynamic_cast gives null for another class, so a value of a different
        // type compares as unequal instead of throwing.
        const auto* pair = dynamic_cast<const CPairValue*>(&other);
        return pair != nullptr && pair->a == a && pair->b == b;
    }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble("a", a) && stream.WriteDouble("b", b);
    }
    // Ignores the read results on purpose, so a missing number leaves its member as it was. With
    // only a = 10 stored, a pair (1, 2) becomes (10, 2) and a fresh pair becomes (10, 0).
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        (void)stream.ReadDouble("a", a);
        (void)stream.ReadDouble("b", b);
        return true;
    }

    double a = 0.0;
    double b = 0.0;
};

// Runs during static initialisation, before any test body, so that the reader can create a
// CPairValue from its stored id. The flag exists only to trigger the call.
[[maybe_unused]] const bool kPairRegistered = Runtime::RegisterClass<CPairValue, IDynamicPropertyValue>();

// Returns a reference into the property, so the result is valid only until the property's value is
// replaced.
const CPairValue& PairOf(const IProperty& property)
{
    const auto* pair = dynamic_cast<const CPairValue*>(&property.GetValue());
    EXPECT_NE(pair, nullptr);
    // Stands in when the cast fails: the test then goes on with numbers no case expects, instead
    // of dereferencing null. EXPECT is used above because ASSERT needs a function that returns
    // void.
    static const CPairValue none(-1, -1);
    return pair != nullptr ? *pair : none;
}

} // namespace

TEST(ModelValueDeSerializer, ParameterRoundTripsAndAMissingValueFallsBackUnlessPartial)
{
    CCaptureParam param;
    param.GetInfoObject().SetMaxValue(1.0);
    // Differs from each value set in this test, so a fallback to the default cannot be mistaken
    // for a kept or a restored value.
    param.GetInfoObject().SetDefaultValue(0.75);
    param.SetValue(0.25);

    CMemDataObject stream;
    ModelValueDeSerializer<IParam> serializer(param);
    CWriteDataStreamAttribute out(stream, "value");
    ASSERT_TRUE(serializer.SerializeValue(out));
    // Moves the parameter away from the stored number, so that getting 0.25 back proves the read
    // took it from the stream.
    param.SetValue(0.9);
    EXPECT_TRUE(serializer.DeSerializeValue(CReadDataStreamAttribute(stream, "value")));
    EXPECT_EQ(param.GetValue(), 0.25);

    const struct
    {
        bool modeFlag;
        double expected;
    } cases[] = {{false, 0.75}, {true, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.modeFlag);
        param.SetValue(0.5);
        auto empty = MakeStream(c.modeFlag);
        // The expected answer equals the flag. An empty stream without it fails and leaves the
        // default 0.75; with it the read succeeds and 0.5 stays.
        EXPECT_EQ(serializer.DeSerializeValue(CReadDataStreamAttribute(*empty, "value")), c.modeFlag);
        EXPECT_EQ(param.GetValue(), c.expected);
    }
}

TEST(ModelValueDeSerializer, StringIsTakenFromTheReadBufferAndFallsBackToTheInfoDefault)
{
    CCaptureString text("before");
    text.GetInfoObject().SetDefaultValue("fallback");
    CMemDataObject stream;
    ASSERT_TRUE(stream.WriteString("value", "stored text"));

    ModelValueDeSerializer<IString> serializer(text);
    EXPECT_TRUE(serializer.DeSerializeValue(CReadDataStreamAttribute(stream, "value")));
    EXPECT_STREQ(text.GetValue(), "stored text"); // the object's own copy: the read buffer is gone

    // The read-only serializer writes what the object holds.
    CMemDataObject copy;
    const ModelValueSerializer<TIConstCaptureObject<const char*, IConstStringInfo>> reader(text);
    CWriteDataStreamAttribute out(copy, "name");
    ASSERT_TRUE(reader.SerializeValue(out));
    char* stored = nullptr;
    ASSERT_TRUE(copy.ReadString("name", stored));
    EXPECT_STREQ(stored, "stored text");
    // ReadString hands out an array that the caller owns and must release with delete[].
    delete[] stored;

    // Nothing is stored under this name. The read fails but still changes the object, so a caller
    // cannot take false to mean that the old text survived.
    EXPECT_FALSE(serializer.DeSerializeValue(CReadDataStreamAttribute(stream, "other")));
    EXPECT_STREQ(text.GetValue(), "fallback");
}

TEST(ModelTypedValueDeSerializer, CurveRecordsReplaceKeepOrResetTheFunction)
{
    using Square = Math::TFunction<&Math::FunctionsLibrary::Square>;
    const char* constant = Math::CConstantFunction::ClassId;
    // A content object is normally stored under a name derived from its class id. The "plain
    // content name" case shows that the reader accepts "content" as well.
    const std::string squareContent = Serialization::CTypeSerializer::GetContentName(Square::ClassId);
    const std::string constantContent = Serialization::CTypeSerializer::GetContentName(constant);

    // The curve holds a constant 2 and defaults to a constant 7.
    const struct
    {
        const char* name;
        bool modeFlag;
        SRecord record;
        // What DeSerializeValue returns, which is separate from whether the function was reset: a
        // null record answers true and still puts the default 7 in place, while an unknown class
        // does the same and answers false.
        bool answer;
        const char* typeId; // of the curve afterwards
        // Evaluating at 3 tells the outcomes apart: the square gives 9, the kept function 2, the
        // default 7, and a constant read from the record 4, 5 or 6.
        double atThree;
    } cases[] = {
        {"another class replaces the function",
         false,
         {true, 0, Square::ClassId, squareContent.c_str()},
         true,
         Square::ClassId,
         9.0},
        {"the same class is read", false, {true, 0, constant, constantContent.c_str(), 4.0}, true, constant, 4.0},
        {"plain content name", false, {true, 0, constant, "content", 5.0}, true, constant, 5.0},
        {"unknown class", false, {true, 0, "{00000000-0000-0000-0000-000000000000}"}, false, constant, 7.0},
        {"null record", false, {true, 1}, true, constant, 7.0},
        {"missing record", false, {}, false, constant, 7.0},
        {"missing record, partial stream", true, {}, true, constant, 2.0},
        {"partial record without class fills a copy", true, {true, -1, nullptr, "content", 6.0}, true, constant, 6.0},
        {"partial null record", true, {true, 1}, true, constant, 2.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new curve for each case, so that no function read by an earlier case carries over.
        CCaptureCurve curve;
        curve.GetInfoObject().SetDefaultFunction(Math::CConstantFunction(7.0));
        curve.SetValue(Math::CConstantFunction(2.0));
        auto stream = MakeStream(c.modeFlag);
        // Without a record the stream stays empty, which is the missing case. The flag was set
        // when the stream was made, so the record written here is nested under it.
        if (c.record.present)
        {
            ASSERT_TRUE(stream->WriteObject("curve", c.record));
        }

        ModelTypedValueDeSerializer<ICurve> serializer(curve);
        EXPECT_EQ(serializer.DeSerializeValue(CReadDataStreamAttribute(*stream, "curve")), c.answer);
        EXPECT_STREQ(curve.GetValue().GetTypeId(), c.typeId);
        EXPECT_EQ(curve.GetValue().Evaluate(3.0), c.atThree);
    }
}

TEST(ModelTypedValueDeSerializer, SurfaceRoundTripsThroughAnUnnamedHolder)
{
    CCaptureSurface source;
    source.SetValue(Math::CConstantBinaryFunction(3.5));
    CMemDataObject stream;
    const ModelTypedValueSerializer<TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>> writer(
        source);
    CWriteDataStreamAttribute out(stream, "");
    ASSERT_TRUE(writer.SerializeValue(out));
    EXPECT_TRUE(stream.HasValue("type")); // written into the stream itself

    CCaptureSurface target;
    ModelTypedValueDeSerializer<ISurface> reader(target);
    EXPECT_TRUE(reader.DeSerializeValue(CReadDataStreamAttribute(stream, "")));
    // The class is checked as well as the result, since a matching number alone could come from
    // another kind of function.
    EXPECT_STREQ(target.GetValue().GetTypeId(), Math::CConstantBinaryFunction::ClassId);
    EXPECT_EQ(target.GetValue().Evaluate(1.0, 2.0), 3.5);
}

TEST(ModelTypedValueDeSerializer, ReferencePropertyReadsIntoACopyOfItsValue)
{
    const std::string contentName = Serialization::CTypeSerializer::GetContentName(CPairValue::ClassId);
    CMemDataObject stream;
    // Written by hand rather than by the serializer, because CPairValue always stores both numbers
    // and this test needs a content object that lacks one.
    ASSERT_TRUE(stream.WriteObject(
        "value", CWriteWith([&](Serialization::IWriteDataStream& record) {
            return record.WriteBool("isNull", false) && record.WriteString("type", CPairValue::ClassId) &&
                   record.WriteObject(contentName.c_str(), CWriteWith([](Serialization::IWriteDataStream& content) {
                                          return content.WriteDouble("a", 10.0); // "b" is not stored
                                      }));
        })));

    const struct
    {
        // A double rather than a bool, because the test metadata holds only numbers and texts.
        double isReference;
        double b; // a reference keeps its own, a fresh value starts from 0
    } cases[] = {{0.0, 0.0}, {1.0, 2.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.isReference);
        CCaptureCustomProperty property;
        DataModel::Testing::CTestMetadata metadata;
        metadata.items["is_reference"] = c.isReference;
        property.GetInfoObject().SetMetadata(&metadata);
        // Starts from (1, 2) while the record stores only a = 10. With is_reference at 0 the
        // content is read into a fresh pair, giving (10, 0); at 1 it is read into a copy of the
        // held pair, giving (10, 2).
        property.SetValue(CPairValue(1.0, 2.0));

        ModelTypedValueDeSerializer<IProperty> serializer(property);
        EXPECT_TRUE(serializer.DeSerializeValue(CReadDataStreamAttribute(stream, "value")));
        // The same in both cases, so b alone shows which object the content was read into.
        EXPECT_EQ(PairOf(property).a, 10.0);
        EXPECT_EQ(PairOf(property).b, c.b);
    }
}
