#include "Velmor/System/SystemTextFunctions.h"

#include "Velmor/Core/Text/TextFunctions.h"

#include <gtest/gtest.h>

#include <cstring>

using Velmor::Core::FreeCharBuffer;
using Velmor::Core::InitCharBuffer;
using Velmor::System::AssignPrecomposedString;

TEST(SystemTextFunctions, AssignPrecomposedStringReplacesTheHeldBuffer)
{
    char* buffer = nullptr;
    InitCharBuffer(&buffer);
    // "e" followed by a combining acute accent becomes one precomposed character.
    const char* result = AssignPrecomposedString(&buffer, "Cafe\xCC\x81");
    EXPECT_EQ(result, buffer);
    EXPECT_STREQ(buffer, "Caf\xC3\xA9");

    // The text may be the held buffer itself.
    AssignPrecomposedString(&buffer, buffer);
    EXPECT_STREQ(buffer, "Caf\xC3\xA9");

    EXPECT_EQ(AssignPrecomposedString(&buffer, nullptr), nullptr);
    EXPECT_EQ(buffer, nullptr);

    AssignPrecomposedString(&buffer, "\xFF\xFE");
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    FreeCharBuffer(&buffer);

    EXPECT_EQ(AssignPrecomposedString(nullptr, "x"), nullptr);
}
