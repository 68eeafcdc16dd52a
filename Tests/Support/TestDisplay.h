#pragma once

// The test run's virtual X server, for the tests that open a plug-in's editor.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace Velmor::Testing
{

/** Points DISPLAY at the test run's virtual X server; false when there is none. */
inline bool UseTestDisplay()
{
    if (const char* folder = std::getenv("VELMOR_XVFB_STATE"))
    {
        std::ifstream file(std::string(folder) + "/display");
        std::string display;
        if (file >> display && !display.empty())
        {
            setenv("DISPLAY", display.c_str(), 1);
            return true;
        }
        return false;
    }
    return std::getenv("DISPLAY") != nullptr;
}

} // namespace Velmor::Testing

/** Skips a test without a display; under the Xvfb fixture a missing display fails it. */
#define VELMOR_REQUIRE_EDITOR_DISPLAY()                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!::Velmor::Testing::UseTestDisplay())                                                                      \
        {                                                                                                              \
            if (std::getenv("VELMOR_XVFB_STATE") != nullptr)                                                           \
                FAIL() << "the Xvfb fixture wrote no display name";                                                    \
            GTEST_SKIP() << "no display";                                                                              \
        }                                                                                                              \
    } while (false)
