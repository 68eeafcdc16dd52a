/*
 * Feeds addresses to OpenAddress and IsOpenableAddress and checks that both give the same verdict.
 * A recording launcher takes the place of the real one, so no program starts and the exact
 * argument list can be compared.
 */
#include "Velmor/System/Files/OpenWithApplication.h"

#include <gtest/gtest.h>

namespace Velmor::System
{
namespace
{

// Installs itself on construction and puts the former launcher back on destruction, so nested or
// later tests find what was there before. mPrevious is declared last, so both vectors exist before
// the object can be called.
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
    bool Start(const std::vector<std::string>& arguments) override
    {
        starts.push_back(arguments);
        return true;
    }
    std::vector<std::vector<std::string>> runs;
    std::vector<std::vector<std::string>> starts;

private:
    IApplicationLauncher* mPrevious;
};

/** Outside input names no program: an address goes to the desktop's opener, started without
    waiting, and only an http, https or mailto address with something after its scheme. */
TEST(OpenAddress, OnlyWebAndMailAddressesReachTheDesktopsOpener)
{
    CRecordingApplicationLauncher launcher;
    // The scheme is matched without regard to case. A space within the address is accepted and
    // stays in the one argument, while a line break causes a refusal.
    const struct
    {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://a.example/x?y=1 2", true},
        {"HTTP://a.example", true},
        {"mailto:a@b.example", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"/bin/sh", false},
        {"-e", false},
        {"javascript:x", false},
        {"https://a\n-e", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.address != nullptr ? test.address : "(null)");
        // One launcher serves all cases, so records of the previous case must go first.
        launcher.runs.clear();
        launcher.starts.clear();
        EXPECT_EQ(OpenAddress(test.address), test.opened);
        EXPECT_EQ(IsOpenableAddress(test.address), test.opened);
        EXPECT_TRUE(launcher.runs.empty());
        if (test.opened)
            EXPECT_EQ(launcher.starts, (std::vector<std::vector<std::string>>{{"xdg-open", test.address}}));
        else
            EXPECT_TRUE(launcher.starts.empty());
    }
}

} // namespace
} // namespace Velmor::System
