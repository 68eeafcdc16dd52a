#include "Velmor/Graphics/Fonts/FontHelpers.h"

#include "Velmor/Graphics/Fonts/IFontDescription.h"
#include "Velmor/System/Files/COutsideFile.h"

#include "Platform/Fonts/NativeFont.h"

#include <cmath>
#include <string>

namespace Velmor::Graphics
{

namespace PF = Platform::Fonts;

int PixelsToPoints(int size) { return static_cast<int>(std::ceil(size * 0.75)); }

NativeFontRef CreateNativeFont(const IFontDescription& description)
{
    int size = description.GetSize();
    if (size != 0 && description.GetSizeMode() == 0)
        size = PixelsToPoints(size);
    // Size 0 lets the platform choose, as the interface font does.
    const double points = size != 0 ? size : 13.0;
    const char* face = description.GetFace();
    return PF::CreateFont(*face != '\0' ? face : "sans-serif", points, description.IsItalic(),
                          description.GetWeight() == 700);
}

void FillFontDescription(NativeFontRef font, IFontDescription& description)
{
    description.SetUnderline(false);
    description.SetStrikeOut(false);
    description.SetQuality(2);
    description.SetFace("");
    if (font == nullptr)
        return;
    description.SetFace(PF::GetFamilyName(font));
    description.SetSize(static_cast<int>(PF::GetFontSize(font) + 0.5), 1);
    description.SetItalic(PF::IsItalic(font));
    description.SetWeight(PF::IsBold(font) ? 700 : 400);
}

double GetNativeFontSize(NativeFontRef font, Platform::Bitmap::CBitmapContext*) { return PF::GetFontSize(font); }

void ReleaseNativeFont(NativeFontRef font) { PF::ReleaseFont(font); }

NativeFontRef GetDefaultNativeFont()
{
    struct SHolder
    {
        NativeFontRef font = PF::CreateUIFont();
        ~SHolder() { PF::ReleaseFont(font); }
    };
    static SHolder holder;
    return PF::RetainFont(holder.font);
}

bool RegisterFontFile(const char* path)
{
    // Read once from the one descriptor the check opened: the font libraries get the bytes, never
    // the path, which may name a pipe or a device by the time they would open it.
    std::string bytes;
    if (!System::ReadOutsideFile(path, System::EOutsideFile::Font, bytes))
        return false;
    return PF::RegisterFontData(path, bytes.data(), bytes.size());
}

void UnregisterFontFile(const char* path) { PF::UnregisterFontFile(path); }

bool IsFontFileRegistered(const char* path) { return PF::IsFontFileRegistered(path); }

} // namespace Velmor::Graphics
