#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "RenderRuns.h"

namespace
{

using namespace Velmor::Testing;
namespace fs = std::filesystem;

/** Points DISPLAY at the test run's virtual X server; false when there is none. */
bool UseTestDisplay()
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

/** Width and height from a PNG file's header; 0 when it is none. */
std::pair<int, int> PNGSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof(header)) || header[1] != 'P' || header[2] != 'N' ||
        header[3] != 'G')
        return {0, 0};
    auto read32 = [&](int at) {
        return static_cast<int>((header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
    };
    return {read32(16), read32(20)};
}

/** The product's bundle: the Release one the test command builds, else this build's. */
std::string ProductBundle()
{
    const char* scanned = std::getenv("VELMOR_CONFORMANCE_BUNDLE");
    return scanned != nullptr && *scanned != '\0' ? scanned : KORDRAX_BUNDLE;
}

TEST(VST3RenderEditor, WritesTheProductEditorAtItsSize)
{
    if (!UseTestDisplay())
    {
        if (std::getenv("VELMOR_XVFB_STATE") != nullptr)
            FAIL() << "the Xvfb fixture wrote no display name";
        GTEST_SKIP() << "no display";
    }
    CTemporaryFolder folder;
    // A copy of the bundle, with a small skin of its own when the bundle ships none yet, and a
    // home of its own so that no global settings of the machine choose another skin.
    const fs::path bundle = fs::path(folder.Path()) / "Kordrax.vst3";
    fs::copy(ProductBundle(), bundle, fs::copy_options::recursive);
    const fs::path skin = bundle / "Contents" / "Resources" / "Kordrax data" / "Skins" / "default.xml";
    if (!fs::exists(skin))
    {
        fs::create_directories(skin.parent_path());
        std::ofstream(skin) << "<SKIN width='240' height='160' background_color='#204060'><ROW/></SKIN>";
    }
    const fs::path home = fs::path(folder.Path()) / "home";
    fs::create_directories(home);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    const std::string png = folder / "editor.png";
    const SRun run = RunRenderHost(bundle.string(), "--editor-png '" + png + "'");
    if (oldHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str(), "editor: %d x %d", &width, &height), 2) << run.output;
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(PNGSize(png), std::make_pair(width, height));
    // Kept for people to look at.
    if (const char* artifacts = std::getenv("VELMOR_ARTIFACT_DIR"))
    {
        fs::create_directories(artifacts);
        fs::copy_file(png, fs::path(artifacts) / "editor.png", fs::copy_options::overwrite_existing);
    }
}

TEST(VST3RenderEditor, RefusesAudioFilesWithTheEditorPicture)
{
    const SRun run = RunRenderHost(TEST_GAIN_BUNDLE, "--editor-png out.png in.wav out.wav");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("--editor-png takes no audio files"), std::string::npos) << run.output;
}

} // namespace
