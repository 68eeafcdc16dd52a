/*
 * Checks how a module's path is found by default, from an address inside the module and from a
 * handle. The expected path of the main program is read from /proc/self/exe, so these tests need
 * Linux.
 */
#include "Velmor/System/Files/CModulePath.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>

using Velmor::System::CModuleHandle;
using Velmor::System::CModulePath;

namespace
{
std::string Executable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}
} // namespace

TEST(CModulePath, DefaultIsTheBinaryTheFrameworkIsLinkedInto)
{
    const CModulePath path;
    ASSERT_NE(path.GetPath(), nullptr);
    // Both sides are made canonical, so a link or a relative part in either spelling makes no
    // difference.
    EXPECT_EQ(std::filesystem::canonical(path.GetPath()), std::filesystem::canonical(Executable()));
    EXPECT_NE(path.GetHandle().loadAddress, nullptr);
}

TEST(CModulePath, FindsTheSharedLibraryHoldingAnAddress)
{
    // A function of the C++ runtime, which no sanitizer replaces.
    const CModulePath path(reinterpret_cast<const void*>(&std::terminate));
    ASSERT_NE(path.GetPath(), nullptr);
    EXPECT_NE(std::string(path.GetPath()).find("libstdc++"), std::string::npos) << path.GetPath();

    // The handle found leads back to the same module.
    const CModulePath again(path.GetHandle());
    ASSERT_NE(again.GetPath(), nullptr);
    EXPECT_STREQ(again.GetPath(), path.GetPath());
}

TEST(CModulePath, UnknownModuleGivesTheMainExecutable)
{
    // Neither a null handle nor the address 16 lies in a loaded module, so both must fall back to
    // the executable.
    for (const CModuleHandle module : {CModuleHandle{nullptr}, CModuleHandle{reinterpret_cast<const void*>(16)}})
    {
        const CModulePath path(module);
        ASSERT_NE(path.GetPath(), nullptr);
        EXPECT_EQ(std::string(path.GetPath()), Executable());
    }
}
