// PNG pictures named by skins: any bytes are decoded from memory and from a file; what decodes
// lies within the bitmap bound, and written back as a PNG file it reads back to the same pixels
// (exactly where opaque, within one step of the premultiplied rounding where translucent).
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Images/ImageFiles.h"

#include <cstdlib>
#include <cstring>

using namespace Velmor;
using namespace Velmor::Graphics;

VELMOR_FUZZ_TARGET(PNGFile)
{
    bool transparent = false;
    CBitmap picture(LoadPNGData(data, size, &transparent));
    const Fuzz::CTemporaryFile file("picture.png");
    if (!file.Write(data, size))
        return 0;
    bool fileTransparent = false;
    CBitmap fromFile(LoadImageFile(file.GetPath(), &fileTransparent));
    if ((picture.GetNativeHandle() == nullptr) != (fromFile.GetNativeHandle() == nullptr))
        Fuzz::Fail("PNGFile", "memory and file decoding disagree");
    if (picture.GetNativeHandle() == nullptr)
        return 0;
    const Core::C2DSize pictureSize = picture.GetSize();
    if (!IsBitmapSizeAllowed(pictureSize, 32) || picture.GetBitsPerPixel() != 32 || transparent != fileTransparent)
        Fuzz::Fail("PNGFile", "a decoded picture is beyond the bound or differs from the file's");
    const size_t count = static_cast<size_t>(pictureSize.width) * pictureSize.height;
    const auto* words = static_cast<const uint32_t*>(picture.GetPixels());
    if (std::memcmp(words, fromFile.GetPixels(), count * 4) != 0)
        Fuzz::Fail("PNGFile", "memory and file decoding give other pixels");
    bool anyTranslucent = false;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t a = words[i] >> 24;
        anyTranslucent = anyTranslucent || a != 255;
        if (((words[i] >> 16) & 0xFF) > a || ((words[i] >> 8) & 0xFF) > a || (words[i] & 0xFF) > a)
            Fuzz::Fail("PNGFile", "a component exceeds its alpha");
    }
    if (anyTranslucent != transparent)
        Fuzz::Fail("PNGFile", "the transparency flag is wrong");

    const Fuzz::CTemporaryFile copy("copy.png");
    if (!WriteBitmapToPNGFile(picture, copy.GetPath()))
        Fuzz::Fail("PNGFile", "a decoded picture cannot be written");
    CBitmap back(LoadPNGFile(copy.GetPath(), nullptr));
    if (back.GetSize() != pictureSize)
        Fuzz::Fail("PNGFile", "a written picture reads back at another size");
    const auto* backWords = static_cast<const uint32_t*>(back.GetPixels());
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t a = words[i] >> 24;
        for (int shift : {24, 16, 8, 0})
        {
            const int was = static_cast<int>((words[i] >> shift) & 0xFF);
            const int now = static_cast<int>((backWords[i] >> shift) & 0xFF);
            // Premultiplied values of alpha 0 carry no colour; others round once each way.
            const int allowed = a == 255 || shift == 24 ? 0 : (a == 0 ? 0 : 1);
            if (std::abs(was - now) > allowed)
                Fuzz::Fail("PNGFile", "a written picture reads back with other pixels");
        }
    }
    return 0;
}
