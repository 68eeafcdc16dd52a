// JPEG pictures named by skins: any bytes are decoded from memory and, as a file without a known
// extension, by the native loader; both agree, stay within the bitmap bound and are opaque.
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Images/ImageFiles.h"

#include <cstring>

using namespace Velmor;
using namespace Velmor::Graphics;

VELMOR_FUZZ_TARGET(JPEGFile)
{
    bool transparent = true;
    CBitmap picture(LoadJPEGData(data, size, &transparent));
    if (transparent)
        Fuzz::Fail("JPEGFile", "a JPEG picture reports transparency");
    const Fuzz::CTemporaryFile file("picture");
    if (!file.Write(data, size))
        return 0;
    CBitmap fromFile(LoadImageFile(file.GetPath(), nullptr));
    if ((picture.GetNativeHandle() == nullptr) != (fromFile.GetNativeHandle() == nullptr))
        Fuzz::Fail("JPEGFile", "memory and file decoding disagree");
    if (picture.GetNativeHandle() == nullptr)
        return 0;
    const Core::C2DSize pictureSize = picture.GetSize();
    if (!IsBitmapSizeAllowed(pictureSize, 32) || fromFile.GetSize() != pictureSize)
        Fuzz::Fail("JPEGFile", "a decoded picture is beyond the bound or differs from the file's");
    const size_t count = static_cast<size_t>(pictureSize.width) * pictureSize.height;
    const auto* words = static_cast<const uint32_t*>(picture.GetPixels());
    if (std::memcmp(words, fromFile.GetPixels(), count * 4) != 0)
        Fuzz::Fail("JPEGFile", "memory and file decoding give other pixels");
    for (size_t i = 0; i < count; ++i)
        if ((words[i] >> 24) != 255)
            Fuzz::Fail("JPEGFile", "a JPEG pixel is not opaque");
    return 0;
}
