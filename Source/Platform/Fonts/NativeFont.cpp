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

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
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

// A registered file's bytes in a sealed memory file of the process. Fontconfig scans it, cairo and
// Pango read it by the name of its descriptor, which no one outside can replace and whose bytes can
// no longer change: the path a skin named is read once, by the caller, and never opened again.
// Kept while registered and while a face made from it lives (cairo opens its faces lazily).
class CFontData
{
public:
    static std::shared_ptr<CFontData> Create(const void* bytes, std::size_t size)
    {
        const int fd = ::memfd_create("velmor-font", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0)
            return nullptr;
        auto data = std::make_shared<CFontData>(fd);
        const char* next = static_cast<const char*>(bytes);
        std::size_t left = size;
        while (left > 0)
        {
            const ssize_t written = ::write(fd, next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return nullptr;
            next += written;
            left -= static_cast<std::size_t>(written);
        }
        if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
            return nullptr;
        return data;
    }
    explicit CFontData(int fd) : mFd(fd), mName("/proc/self/fd/" + std::to_string(fd)) {}
    ~CFontData() { ::close(mFd); }
    CFontData(const CFontData&) = delete;
    CFontData& operator=(const CFontData&) = delete;

    const std::string& GetName() const { return mName; }
    const FcChar8* GetFcName() const { return reinterpret_cast<const FcChar8*>(mName.c_str()); }

private:
    int mFd;
    std::string mName;
};

// Takes the faces of the bytes out of fontconfig's application set, which the host and other
// plug-ins of the process share: fontconfig itself only clears that set whole.
void RemoveFromApplicationSet(const CFontData& data)
{
    FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
    if (set == nullptr)
        return;
    int kept = 0;
    for (int i = 0; i < set->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch
            && data.GetName() == reinterpret_cast<const char*>(file))
            FcPatternDestroy(set->fonts[i]);
        else
            set->fonts[kept++] = set->fonts[i];
    }
    set->nfont = kept;
}

struct SRegistration
{
    std::string path;
    std::shared_ptr<CFontData> data;
};

// What is still registered when the module goes leaves fontconfig with it: the descriptors close
// and their numbers may come to name the host's files.
struct SRegistrations
{
    ~SRegistrations()
    {
        std::lock_guard<std::mutex> guard(FontConfigLock());
        for (const SRegistration& registration : list)
            RemoveFromApplicationSet(*registration.data);
    }
    std::vector<SRegistration> list;
};

std::vector<SRegistration>& Registrations()
{
    static SRegistrations registrations;
    return registrations.list;
}

// The registered bytes a matched face was read from, or null for the system's fonts.
std::shared_ptr<CFontData> FindFontData(FcPattern* match)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        return nullptr;
    for (const SRegistration& registration : Registrations())
        if (registration.data->GetName() == reinterpret_cast<const char*>(file))
            return registration.data;
    return nullptr;
}

std::atomic<unsigned> gFontFilesGeneration{0};

// A font's traits kept on its cairo face, which may outlive the font in a cairo context, with
// the registered bytes it reads.
struct SFaceTraits
{
    std::string family;
    bool italic;
    bool bold;
    std::shared_ptr<CFontData> data;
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
    auto* traits = new SFaceTraits{font->family, font->italic, font->bold, FindFontData(match)};
    FcPatternDestroy(match);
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

bool RegisterFontData(const char* path, const void* bytes, std::size_t size)
{
    if (path == nullptr || *path == '\0' || bytes == nullptr || size == 0)
        return false;
    std::shared_ptr<CFontData> data = CFontData::Create(bytes, size);
    if (data == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    EnsureFontConfig();
#if VELMOR_LEAK_CHECKED
    // Fontconfig 2.14 loses the character sets of fonts it scans a second time; they are its own.
    __lsan::ScopedDisabler fontconfigOwnLoss;
#endif
    // Scan first: bytes fontconfig cannot read as a font are refused.
    FcFontSet* scanned = FcFontSetCreate();
    FcStrSet* dirs = FcStrSetCreate();
    const bool isFont = scanned != nullptr && dirs != nullptr
                        && FcFileScan(scanned, dirs, nullptr, nullptr, data->GetFcName(), FcTrue) && scanned->nfont > 0;
    if (dirs != nullptr)
        FcStrSetDestroy(dirs);
    if (scanned != nullptr)
        FcFontSetDestroy(scanned);
    if (!isFont || !FcConfigAppFontAddFile(nullptr, data->GetFcName()))
        return false;
    Registrations().push_back({path, std::move(data)});
    gFontFilesGeneration.fetch_add(1, std::memory_order_release);
    return true;
}

bool IsFontFileRegistered(const char* path)
{
    if (path == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    const std::vector<SRegistration>& registrations = Registrations();
    return std::any_of(registrations.begin(), registrations.end(),
                       [path](const SRegistration& registration) { return registration.path == path; });
}

void UnregisterFontFile(const char* path)
{
    if (path == nullptr)
        return;
    std::lock_guard<std::mutex> guard(FontConfigLock());
    std::vector<SRegistration>& registrations = Registrations();
    const auto it = std::find_if(registrations.begin(), registrations.end(),
                                 [path](const SRegistration& registration) { return registration.path == path; });
    if (it == registrations.end())
        return;
    RemoveFromApplicationSet(*it->data);
    registrations.erase(it);
    gFontFilesGeneration.fetch_add(1, std::memory_order_release);
}

} // namespace Velmor::Platform::Fonts
