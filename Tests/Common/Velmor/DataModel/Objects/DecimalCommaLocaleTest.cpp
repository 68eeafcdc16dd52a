// A host may switch the whole process to a locale with a decimal comma. Numbers in text must
// still be written and read with a point: parameter texts, formatted strings, formulas and
// stored documents.

#include "ModelTestObjects.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/Math/FormulaBuilders.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Velmor::DataModel::Objects
{
namespace
{

// Switches the process to German, as a host might, and back; the build makes the locale in its
// own folder so that the machine needs none installed.
class CDecimalCommaLocale
{
public:
    CDecimalCommaLocale()
    {
#ifdef VELMOR_TEST_LOCPATH
        setenv("LOCPATH", VELMOR_TEST_LOCPATH, 1);
#endif
        const char* current = std::setlocale(LC_ALL, nullptr);
        mPrevious = current != nullptr ? current : "C";
        mActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CDecimalCommaLocale()
    {
        std::setlocale(LC_ALL, mPrevious.c_str());
        unsetenv("LOCPATH");
    }
    bool IsActive() const
    {
        return mActive;
    }

private:
    std::string mPrevious;
    bool mActive = false;
};

TEST(DecimalCommaLocale, NumbersInTextKeepTheDecimalPoint)
{
    CDecimalCommaLocale german;
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.1f", 0.5);
    if (!german.IsActive() || std::string(plain) != "0,5")
        GTEST_SKIP() << "no locale with a decimal comma on this machine";

    const CParamInfo gain(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 0.0);
    EXPECT_EQ(Velmor::DataModel::Testing::TextOf(gain, 0.5), "0.50");
    double read = 0.0;
    EXPECT_TRUE(gain.GetValueToText()->TextToValue("0.25", read));
    EXPECT_EQ(read, 0.25);

    Core::CCharString formatted;
    ASSERT_TRUE(formatted.Format("%.1f", 0.5));
    EXPECT_STREQ(formatted.GetString(), "0.5");
    double parsed = 0.0;
    EXPECT_TRUE(Core::CCharString("0.5").ToDouble(parsed));
    EXPECT_EQ(parsed, 0.5);

    const std::unique_ptr<Math::IFunction> half(Math::CreateFunctionFromFormula("x * 0.5", "x"));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Evaluate(3.0), 1.5);

    Serialization::CXmlDataObject document("Root", Serialization::CXmlDataObject::Attributes);
    ASSERT_TRUE(document.WriteDouble("gain", 0.25));
    char* xml = nullptr;
    ASSERT_TRUE(document.Print(xml));
    const std::string printed(xml);
    delete[] xml;
    EXPECT_NE(printed.find("\"0.25\""), std::string::npos) << printed;
    Serialization::CXmlDataObject reread("Root", Serialization::CXmlDataObject::Attributes);
    ASSERT_TRUE(reread.Parse(printed.c_str()));
    double stored = 0.0;
    EXPECT_TRUE(reread.ReadDouble("gain", stored));
    EXPECT_EQ(stored, 0.25);
}

} // namespace
} // namespace Velmor::DataModel::Objects
