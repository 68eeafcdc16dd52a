// The pictures of the product's skin: every strip holds its frames at the declared size, and the
// frames of a strip differ where they must (a knob turns, a switch lights).
#include "SkinArt.h"
#include "Support/CTemporaryFolder.h"

#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Images/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace Velmor::Tools::SkinArt
{
namespace
{

/** The bytes of frame k of a strip drawn at the scale. */
std::string FramePixels(const Graphics::CDIBBitmap& bitmap, int frameHeight, int frame)
{
    const int width = bitmap.GetSize().width;
    const auto* pixels = static_cast<const std::uint32_t*>(bitmap.GetPixels());
    const auto* first = pixels + static_cast<std::size_t>(frame) * frameHeight * width;
    return std::string(reinterpret_cast<const char*>(first),
                       static_cast<std::size_t>(frameHeight) * width * sizeof(std::uint32_t));
}

bool HasInk(const std::string& frame)
{
    for (std::size_t i = 3; i < frame.size(); i += 4)
        if (frame[i] != 0) // the alpha byte of a pixel
            return true;
    return false;
}

TEST(SkinArt, EveryStripHasItsFramesAtTheDeclaredSize)
{
    for (const SPicture& picture : Pictures())
        for (const double scale : {1.0, kDrawScale})
        {
            SCOPED_TRACE(std::string(picture.file) + " at " + std::to_string(scale));
            const std::unique_ptr<Graphics::CDIBBitmap> bitmap = Draw(picture, scale);
            ASSERT_NE(bitmap, nullptr);
            const int frameWidth = static_cast<int>(picture.width * scale);
            const int frameHeight = static_cast<int>(picture.height * scale);
            EXPECT_EQ(bitmap->GetSize().width, frameWidth);
            EXPECT_EQ(bitmap->GetSize().height, frameHeight * picture.frames);
            ASSERT_NE(bitmap->GetPixels(), nullptr);
            // Every frame draws something but the empty first frame of the modified mark.
            const int firstInked = picture.art == EArt::Mark ? 1 : 0;
            for (int frame = firstInked; frame < picture.frames; ++frame)
                EXPECT_TRUE(HasInk(FramePixels(*bitmap, frameHeight, frame))) << "frame " << frame;
            // Neighbouring frames of a knob or switch differ: each position has its own picture.
            if (picture.art == EArt::Knob || picture.art == EArt::BipolarKnob || picture.art == EArt::Switch)
            {
                for (int frame = 1; frame < picture.frames; ++frame)
                    EXPECT_NE(FramePixels(*bitmap, frameHeight, frame - 1), FramePixels(*bitmap, frameHeight, frame))
                        << "frames " << frame - 1 << " and " << frame;
            }
        }
}

TEST(SkinArt, APictureThatCannotBeMadeIsRefused)
{
    for (const SPicture& broken :
         {SPicture{"none.png", EArt::Knob, 0, 10, 4}, SPicture{"none.png", EArt::Knob, 10, 10, 0}})
        EXPECT_EQ(Draw(broken, 1.0), nullptr);
}

TEST(SkinArt, WriteAllWritesEveryPictureAsAPNGOfItsSize)
{
    Velmor::Testing::CTemporaryFolder folder;
    std::string error;
    ASSERT_TRUE(WriteAll(folder.Path(), error)) << error;
    for (const SPicture& picture : Pictures())
    {
        SCOPED_TRACE(picture.file);
        const std::string path = (std::filesystem::path(folder.Path()) / picture.file).string();
        bool transparent = false;
        const Graphics::BitmapContextRef context = Graphics::LoadPNGFile(path.c_str(), &transparent);
        ASSERT_NE(context, nullptr);
        const Graphics::CSharedBitmap loaded(context);
        EXPECT_EQ(loaded.GetSize().width, static_cast<int>(picture.width * kDrawScale));
        EXPECT_EQ(loaded.GetSize().height, static_cast<int>(picture.height * kDrawScale) * picture.frames);
        EXPECT_TRUE(transparent);
    }
}

TEST(SkinArt, WriteAllNamesTheFileItCouldNotWrite)
{
    std::string error;
    EXPECT_FALSE(WriteAll("/nonexistent/folder", error));
    EXPECT_NE(error.find("/nonexistent/folder/"), std::string::npos) << error;
}

} // namespace
} // namespace Velmor::Tools::SkinArt
