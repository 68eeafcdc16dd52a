/*
 * Calls OpenWith with accepted and refused pairs and compares what a recording launcher received
 * through Run.
 */
#include "Velmor/System/OpenWithApplication.h"

#include <gtest/gtest.h>

namespace Velmor::System
{
namespace
{

// Replaces the current launcher while it lives and restores it afterwards; Run reports 0 without
// starting anything.
class CRecordingApplicationLauncher final : public IApplicationLauncher
{
public:
    CRecordingApplicationLauncher() : mPrevious(SetApplicationLauncher(this)) {}
    ~CRecordingApplicationLauncher() override { SetApplicationLauncher(mPrevious); }
    int Run(const std::vector<std::string>& arguments) override
    {
        runs.push_back(arguments);
        return 0;
    }
    std::vector<std::vector<std::string>> runs;

private:
    IApplicationLauncher* mPrevious;
};

TEST(OpenWith, TheApplicationAndItsTargetAreTwoArgumentsAndNeitherIsAnOption)
{
    CRecordingApplicationLauncher launcher;
    EXPECT_TRUE(OpenWith("gedit", "/a b; rm -rf x"));
    EXPECT_TRUE(OpenWith("/usr/bin/gedit", ""));
    EXPECT_FALSE(OpenWith("", "/a"));
    EXPECT_FALSE(OpenWith(nullptr, "/a"));
    EXPECT_FALSE(OpenWith("-x", "/a"));
    EXPECT_FALSE(OpenWith("gedit", "--help"));
    // Spaces and the semicolon stay within one argument, an empty target adds no argument, and the
    // four refused calls leave no record.
    EXPECT_EQ(launcher.runs, (std::vector<std::vector<std::string>>{{"gedit", "/a b; rm -rf x"}, {"/usr/bin/gedit"}}));
}

} // namespace
} // namespace Velmor::System
