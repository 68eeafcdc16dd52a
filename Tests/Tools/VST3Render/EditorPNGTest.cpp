#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RenderRuns.h"
#include "TestDisplay.h"

namespace
{

using namespace Velmor::Testing;
namespace fs = std::filesystem;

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

/** The product's bundle copied into a folder, with a small skin of its own when the bundle ships
    none yet, and a home of its own so that no global settings of the machine choose another skin. */
class CBundleCopy
{
public:
    CBundleCopy() : mBundle(fs::path(mFolder.Path()) / "Kordrax.vst3"), mHome(fs::path(mFolder.Path()) / "home")
    {
        fs::copy(ProductBundle(), mBundle, fs::copy_options::recursive);
        const fs::path skin = mBundle / "Contents" / "Resources" / "Kordrax data" / "Skins" / "default.xml";
        if (!fs::exists(skin))
        {
            fs::create_directories(skin.parent_path());
            std::ofstream(skin) << "<SKIN width='240' height='160' background_color='#204060'><ROW/></SKIN>";
        }
        fs::create_directories(mHome);
    }
    std::string operator/(const std::string& name) const { return mFolder / name; }
    const CTemporaryFolder& Folder() const { return mFolder; }

    /** vst3-render on the copy, with the copy's home. */
    SRun Run(const std::string& arguments) const
    {
        const char* oldHome = std::getenv("HOME");
        const std::string savedHome = oldHome != nullptr ? oldHome : "";
        setenv("HOME", mHome.c_str(), 1);
        SRun run = RunRenderHost(mBundle.string(), arguments);
        if (oldHome != nullptr)
            setenv("HOME", savedHome.c_str(), 1);
        return run;
    }

    /** The editor written to name.png with the given options before --editor-png; its size as
        vst3-render says it. */
    std::pair<int, int> Shoot(const std::string& name, const std::string& options = "") const
    {
        const SRun run = Run(options + " --editor-png '" + (*this / (name + ".png")) + "'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        int width = 0;
        int height = 0;
        EXPECT_EQ(std::sscanf(run.output.c_str(), "editor: %d x %d", &width, &height), 2) << run.output;
        EXPECT_EQ(PNGSize(*this / (name + ".png")), std::make_pair(width, height));
        return {width, height};
    }

private:
    CTemporaryFolder mFolder;
    fs::path mBundle;
    fs::path mHome;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/** The state file with one attribute's value replaced, its length word written again. */
void EditState(const std::string& from, const std::string& to, const std::string& attribute, const std::string& value)
{
    std::string bytes = ReadBytes(from);
    const std::string key = " " + attribute + "=\"";
    const std::size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos) << attribute;
    const std::size_t start = at + key.size();
    bytes.replace(start, bytes.find('"', start) - start, value);
    const auto length = static_cast<std::uint32_t>(bytes.size() - 4);
    std::memcpy(bytes.data(), &length, 4);
    std::ofstream(to, std::ios::binary) << bytes;
}

/** Kept for people to look at. */
void KeepArtifact(const std::string& path, const std::string& name)
{
    if (const char* artifacts = std::getenv("VELMOR_ARTIFACT_DIR"))
    {
        fs::create_directories(artifacts);
        fs::copy_file(path, fs::path(artifacts) / name, fs::copy_options::overwrite_existing);
    }
}

TEST(VST3RenderEditor, WritesTheProductEditorAtItsSize)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    const CBundleCopy copy;
    const auto [width, height] = copy.Shoot("editor");
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    KeepArtifact(copy / "editor.png", "editor.png");
}

// The editor shot with settings: a parameter given on the command line, and a saved state, both in
// force when the editor opens. The state's zoom makes the editor larger than the test's screen.
TEST(VST3RenderEditor, ShowsTheParametersAndTheStateGivenBeforeIt)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    const CBundleCopy copy;
    const std::string input = WriteWav(copy.Folder(), "silence.wav", std::vector<float>(4800, 0.0f));
    const std::string saved = copy / "saved.state";
    ASSERT_EQ(copy.Run("--save-state '" + saved + "' '" + input + "' '" + (copy / "out.wav") + "'").exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(EditState(saved, copy / "gain.state", "p1", "40"));
    ASSERT_NO_FATAL_FAILURE(EditState(saved, copy / "zoomed.state", "skinZoom", "1.5"));

    const std::pair<int, int> size = copy.Shoot("default");
    EXPECT_EQ(copy.Shoot("param", "--param 'In Gain=40'"), size);
    EXPECT_EQ(copy.Shoot("state", "--load-state '" + (copy / "gain.state") + "'"), size);
    EXPECT_EQ(copy.Shoot("zoomed", "--load-state '" + (copy / "zoomed.state") + "'"),
              std::make_pair(static_cast<int>(std::lround(size.first * 1.5)),
                             static_cast<int>(std::lround(size.second * 1.5))));
    // The gain's knob at its last frame, by either road; the default's differs.
    EXPECT_NE(ReadBytes(copy / "param.png"), ReadBytes(copy / "default.png"));
    EXPECT_EQ(ReadBytes(copy / "param.png"), ReadBytes(copy / "state.png"));
    KeepArtifact(copy / "param.png", "editor-in-gain-40.png");
    KeepArtifact(copy / "zoomed.png", "editor-zoom-150.png");
}

TEST(VST3RenderEditor, RefusesAudioFilesWithTheEditorPicture)
{
    const SRun run = RunRenderHost(TEST_GAIN_BUNDLE, "--editor-png out.png in.wav out.wav");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("--editor-png takes no audio files"), std::string::npos) << run.output;
}

} // namespace
