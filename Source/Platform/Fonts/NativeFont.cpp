#include "Platform/Fonts/NativeFont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELMOR_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOR_LEAK_CHECKED 1
#endif
#endif
#if VELMOR_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Velmor::Platform::Fonts
{

class CNativeFont
{
public:
    std::atomic<int> count{1};
    cairo_font_face_t* face = nullptr;
    std::string family;
    double size = 0.0;
    bool italic = false;
    bool bold = false;
};

namespace
{

// Fontconfig's configuration is process-wide; matching and registration take this lock.
std::mutex& FontConfigLock()
{
    static std::mutex lock;
    return lock;
}

// Loads fontconfig's configuration once. Fontconfig 2.14 keeps part of what it parses there
// without a reference; that memory is its own and lives as long as the process.
void EnsureFontConfig()
{
    static const bool loaded = [] {
#if VELMOR_LEAK_CHECKED
        __lsan::ScopedDisabler fontconfigOwnLoss;
#endif
        return FcInit() == FcTrue;
    }();
    (void)loaded;
}

std::vector<std::string>& RegisteredFiles()
{
    static std::vector<std::string> files;
    return files;
}

std::atomic<unsigned> gFontFilesGeneration{0};

// A font's traits kept on its cairo face, which may outlive the font in a cairo context.
struct SFaceTraits
{
    std::string family;
    bool italic;
    bool bold;
};
const cairo_user_data_key_t kFaceTraitsKey{};

void DeleteFaceTraits(void* traits) { delete static_cast<SFaceTraits*>(traits); }

} // namespace

CNativeFont* CreateFont(const char* family, double pointSize, bool italic, bool bold)
{
    if (family == nullptr || *family == '\0')
        return nullptr;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    EnsureFontConfig();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    auto* font = new CNativeFont;
    FcChar8* matchedFamily = nullptr;
    font->family = FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch
                       ? reinterpret_cast<const char*>(matchedFamily)
                       : family;
    int slant = FC_SLANT_ROMAN;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    font->italic = slant != FC_SLANT_ROMAN;
    font->bold = weight >= FC_WEIGHT_BOLD;
    font->size = pointSize;
    font->face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    auto* traits = new SFaceTraits{font->family, font->italic, font->bold};
    if (cairo_font_face_status(font->face) != CAIRO_STATUS_SUCCESS
        || cairo_font_face_set_user_data(font->face, &kFaceTraitsKey, traits, DeleteFaceTraits) != CAIRO_STATUS_SUCCESS)
    {
        delete traits;
        cairo_font_face_destroy(font->face);
        delete font;
        return nullptr;
    }
    return font;
}

CNativeFont* CreateUIFont() { return CreateFont("sans-serif", 13.0, false, false); }

CNativeFont* RetainFont(CNativeFont* font)
{
    if (font != nullptr)
        font->count.fetch_add(1, std::memory_order_relaxed);
    return font;
}

void ReleaseFont(CNativeFont* font)
{
    if (font == nullptr || font->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    cairo_font_face_destroy(font->face);
    delete font;
}

double GetFontSize(const CNativeFont* font) { return font != nullptr ? font->size : 0.0; }

const char* GetFamilyName(const CNativeFont* font) { return font != nullptr ? font->family.c_str() : ""; }

bool IsItalic(const CNativeFont* font) { return font != nullptr && font->italic; }

bool IsBold(const CNativeFont* font) { return font != nullptr && font->bold; }

cairo_font_face_t* GetCairoFontFace(const CNativeFont* font) { return font != nullptr ? font->face : nullptr; }

bool GetFaceTraits(cairo_font_face_t* face, const char*& family, bool& italic, bool& bold)
{
    const auto* traits =
        face != nullptr ? static_cast<const SFaceTraits*>(cairo_font_face_get_user_data(face, &kFaceTraitsKey)) : nullptr;
    if (traits == nullptr)
        return false;
    family = traits->family.c_str();
    italic = traits->italic;
    bold = traits->bold;
    return true;
}

unsigned GetFontFilesGeneration() { return gFontFilesGeneration.load(std::memory_order_acquire); }

void LoadFontConfiguration()
{
    std::lock_guard<std::mutex> guard(FontConfigLock());
    EnsureFontConfig();
}

bool RegisterFontFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    EnsureFontConfig();
#if VELMOR_LEAK_CHECKED
    // Fontconfig 2.14 loses the character sets of fonts it scans a second time; they are its own.
    __lsan::ScopedDisabler fontconfigOwnLoss;
#endif
    // Scan first: a file fontconfig cannot read as a font is refused.
    FcFontSet* scanned = FcFontSetCreate();
    FcStrSet* dirs = FcStrSetCreate();
    const bool isFont = scanned != nullptr && dirs != nullptr
                        && FcFileScan(scanned, dirs, nullptr, nullptr, reinterpret_cast<const FcChar8*>(path), FcTrue)
                        && scanned->nfont > 0;
    if (dirs != nullptr)
        FcStrSetDestroy(dirs);
    if (scanned != nullptr)
        FcFontSetDestroy(scanned);
    if (!isFont || !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)))
        return false;
    RegisteredFiles().emplace_back(path);
    gFontFilesGeneration.fetch_add(1, std::memory_order_release);
    return true;
}

bool IsFontFileRegistered(const char* path)
{
    if (path == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    const std::vector<std::string>& files = RegisteredFiles();
    return std::find(files.begin(), files.end(), path) != files.end();
}

void UnregisterFontFile(const char* path)
{
    if (path == nullptr)
        return;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    std::vector<std::string>& files = RegisteredFiles();
    const auto it = std::find(files.begin(), files.end(), path);
    if (it == files.end())
        return;
    files.erase(it);
    // Fontconfig cannot remove one file: the application set is rebuilt from the rest.
    FcConfigAppFontClear(nullptr);
#if VELMOR_LEAK_CHECKED
    // Fontconfig 2.14 loses the character sets of fonts it scans a second time; they are its own.
    __lsan::ScopedDisabler fontconfigOwnLoss;
#endif
    for (const std::string& file : files)
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
    gFontFilesGeneration.fetch_add(1, std::memory_order_release);
}

} // namespace Velmor::Platform::Fonts
