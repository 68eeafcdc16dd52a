#include "GraphicsTestSupport.h"

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Graphics/Fonts/CFont.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"

#include "Platform/Fonts/NativeFont.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HostileFiles.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Velmor::Graphics
{
namespace
{

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct SCounter
{
    int count = 0;
    void Count() { ++count; }
};

TEST(FontTests, DescriptionsCompareByFaceSizeWeightAndSlant)
{
    struct SCase
    {
        int size1, mode1, size2, mode2;
        bool same;
    };
    for (const SCase& c : {SCase{16, 0, 12, 1, true}, SCase{15, 0, 12, 1, true}, SCase{17, 0, 12, 1, false},
                           SCase{12, 1, 12, 1, true}, SCase{16, 0, 16, 0, true}, SCase{16, 0, 15, 0, false}})
    {
        CFontDescription a, b;
        a.SetFace("DejaVu Sans");
        b.SetFace("DejaVu Sans");
        a.SetSize(c.size1, c.mode1);
        b.SetSize(c.size2, c.mode2);
        EXPECT_EQ(IsSameFont(a, b), c.same) << c.size1 << "/" << c.mode1 << " vs " << c.size2 << "/" << c.mode2;
    }
    CFontDescription a, b;
    b.SetQuality(3);
    b.SetUnderline(true);
    b.SetStrikeOut(true);
    EXPECT_TRUE(IsSameFont(a, b));
    b.SetWeight(700);
    EXPECT_FALSE(IsSameFont(a, b));
    EXPECT_EQ(HashFontDescription(CFontDescription()), 0xcbf29ce44fd0bfc1ull);
    EXPECT_EQ(PixelsToPoints(16), 12);
    EXPECT_EQ(PixelsToPoints(15), 12);
}

TEST(FontTests, SettersAndCopiesNotifyOnlyRealChanges)
{
    CFontDescription d;
    SCounter counter;
    Core::TCommand<SCounter> command(&counter, &SCounter::Count);
    d.GetChangeEvent().AddListener(command);
    d.SetSize(12, 1);
    d.SetSize(12, 1);
    EXPECT_EQ(counter.count, 1);
    d.SetSize(12, 0);
    EXPECT_EQ(counter.count, 2);
    CFontDescription onlyQuality(d);
    onlyQuality.SetQuality(3);
    d.CopyFrom(onlyQuality);
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(d.GetQuality(), 1);
    CFontDescription bold(d);
    bold.SetWeight(700);
    d.CopyFrom(bold);
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(d.GetWeight(), 700);
    d.GetChangeEvent().PurgeListener(&command);
}

TEST(FontTests, SharedFontsShareOneNativeFont)
{
    CFontManager manager;
    CFontDescription d;
    d.SetFace("DejaVu Sans");
    d.SetSize(12, 1);
    auto* first = new CSharedFont(manager, d);
    auto* second = new CSharedFont(manager, d);
    Platform::Fonts::CNativeFont* font = first->GetNativeFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(second->GetNativeFont(), font);
    EXPECT_EQ(manager.GetCachedCount(), 1u);
    delete first;
    EXPECT_EQ(std::string(Platform::Fonts::GetFamilyName(second->GetNativeFont())), "DejaVu Sans");
    // A changed description gives the old font back and takes another.
    second->GetDescription().SetSize(20, 1);
    EXPECT_EQ(Platform::Fonts::GetFontSize(second->GetNativeFont()), 20.0);
    EXPECT_EQ(manager.GetCachedCount(), 1u);
    delete second;
    EXPECT_EQ(manager.GetCachedCount(), 0u);
}

TEST(FontTests, FontsDescribeTheirNativeFontAndHandItOver)
{
    CFontDescription d;
    d.SetFace("DejaVu Sans");
    d.SetSize(16, 0);
    d.SetWeight(700);
    d.SetItalic(true);
    CFont font(d);
    EXPECT_EQ(font.GetPointSize(nullptr), 12.0);
    CFont filled(Platform::Fonts::RetainFont(font.GetNativeFont()));
    EXPECT_STREQ(filled.GetDescription().GetFace(), "DejaVu Sans");
    EXPECT_EQ(filled.GetDescription().GetSize(), 12);
    EXPECT_EQ(filled.GetDescription().GetWeight(), 700);
    EXPECT_TRUE(filled.GetDescription().IsItalic());
    EXPECT_EQ(filled.GetDescription().GetQuality(), 2);
    Platform::Fonts::CNativeFont* detached = filled.DetachNativeFont();
    EXPECT_EQ(filled.GetNativeFont(), nullptr);
    Platform::Fonts::ReleaseFont(detached);

    IFont& defaultFont = CFontManager::GetInstance().GetDefaultFont();
    std::unique_ptr<IFont> clone(defaultFont.Clone());
    clone->GetDescription().SetSize(40, 1);
    EXPECT_NE(defaultFont.GetDescription().GetSize(), 40);
    EXPECT_NE(defaultFont.GetNativeFont(), nullptr);
}

TEST(FontTests, NativeFontsTakeBoldOnlyAtSevenHundred)
{
    struct SCase
    {
        int weight;
        bool italic;
        bool bold;
    };
    for (const SCase& c : {SCase{700, true, true}, SCase{600, false, false}, SCase{400, true, false}})
    {
        CFontDescription d;
        d.SetFace("DejaVu Sans");
        d.SetWeight(c.weight);
        d.SetItalic(c.italic);
        std::unique_ptr<Platform::Fonts::CNativeFont, void (*)(Platform::Fonts::CNativeFont*)> font(
            CreateNativeFont(d), Platform::Fonts::ReleaseFont);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Platform::Fonts::IsBold(font.get()), c.bold) << c.weight;
        EXPECT_EQ(Platform::Fonts::IsItalic(font.get()), c.italic) << c.weight;
    }
    FillFontDescription(nullptr, *std::make_unique<CFontDescription>());
    EXPECT_EQ(GetNativeFontSize(nullptr, nullptr), 0.0);
}

class TextTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterFontFile(kDejaVuSans)); }

    // DejaVu Sans by file, 20 points, metric hinting off: extents are stable.
    void Select(IDrawSurface& surface)
    {
        cairo_t* cr = static_cast<cairo_t*>(surface.QueryInterface(kCairoContextInterfaceId));
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        surface.GetFont().SelectFontFace("DejaVu Sans", kFontSlantNormal, kFontWeightNormal);
        surface.GetFont().SetFontSize(20);
    }
};

TEST_F(TextTests, LineExtentsAreAscentPlusDescentWhateverTheText)
{
    Testing::SCanvas canvas(10, 10);
    IDrawSurface& s = *canvas.surface;
    Select(s);
    cairo_font_extents_t fe;
    cairo_font_extents(static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId)), &fe);
    for (const char* text : {"ace", "Hg", "", "\xC3\xA9t\xC3\xA9"})
    {
        const Core::C2DDoubleRectangle line = s.GetFont().GetTextExtents(text, kTextAsTypographicLine);
        EXPECT_DOUBLE_EQ(line.y, -fe.ascent) << text;
        EXPECT_DOUBLE_EQ(line.height, fe.ascent + fe.descent) << text;
        double w = 0, h = 0;
        s.GetFont().GetTextSize(text, kTextAsTypographicLine, w, h);
        EXPECT_EQ(w, line.width);
        EXPECT_EQ(h, line.height);
    }
    EXPECT_EQ(s.GetFont().GetTextExtents("", kTextBoundaries).width, 0.0);
    // Text reaches cairo composed: "e" with a combining acute measures as the precomposed letter.
    EXPECT_EQ(s.GetFont().GetTextExtents("e\xCC\x81", kTextBoundaries), s.GetFont().GetTextExtents("\xC3\xA9", kTextBoundaries));
    EXPECT_LT(s.GetFont().GetTextExtents("ace", kTextBoundaries).height,
              s.GetFont().GetTextExtents("Hg", kTextBoundaries).height);
    // "j" reaches left of its origin: a negative x and a width beyond the advance.
    const Core::C2DDoubleRectangle j = s.GetFont().GetTextExtents("j", kTextBoundaries);
    cairo_text_extents_t te;
    cairo_text_extents(static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId)), "j", &te);
    EXPECT_LT(j.x, 0.0);
    EXPECT_DOUBLE_EQ(j.width, te.x_advance - te.x_bearing);
}

TEST_F(TextTests, TextIsDrawnAndMeasuredWithoutASurface)
{
    Testing::SCanvas canvas(120, 40);
    IDrawSurface& s = *canvas.surface;
    s.GetSource().SetRGB(1, 1, 1);
    s.Paint();
    Select(s);
    s.GetSource().SetRGB(0, 0, 0);
    s.GetPath().MoveTo(4, 28);
    s.WriteText("Kordrax \xC3\xA9");
    canvas.Snapshot("text");
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            inked += (canvas.At(x, y) & 0xFF) < 128;
    EXPECT_GT(inked, 50);

    CFontDescription d;
    d.SetFace("DejaVu Sans");
    d.SetSize(20, 1);
    CFont font(d);
    const Core::C2DDoubleRectangle measured = MeasureText("Kordrax", &font, nullptr);
    EXPECT_GT(measured.width, 60.0);
    EXPECT_LT(measured.y, -15.0);
}

TEST_F(TextTests, QualityThreeTurnsAntialiasingOffAndFiveLeavesIt)
{
    Testing::SCanvas canvas(4, 4);
    IDrawSurface& s = *canvas.surface;
    cairo_t* cr = static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId));
    auto antialias = [cr] {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_get_font_options(cr, options);
        const cairo_antialias_t a = cairo_font_options_get_antialias(options);
        cairo_font_options_destroy(options);
        return a;
    };
    CFontDescription d;
    d.SetFace("DejaVu Sans");
    d.SetQuality(3);
    CFont font(d);
    s.GetFont().SelectFont(&font);
    EXPECT_EQ(antialias(), CAIRO_ANTIALIAS_NONE);
    font.GetDescription().SetQuality(5);
    s.GetFont().SelectFont(&font);
    EXPECT_EQ(antialias(), CAIRO_ANTIALIAS_NONE);
    s.GetFont().SelectFont(static_cast<const IFont*>(nullptr));
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
}

TEST_F(TextTests, FontFilesRegisterAndUnregister)
{
    EXPECT_FALSE(RegisterFontFile("/nonexistent/font.ttf"));
    EXPECT_FALSE(RegisterFontFile("/etc/hostname"));
    EXPECT_TRUE(RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    UnregisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    UnregisterFontFile("/never/registered.ttf");
    // Registrations are counted per file: the file stays until each is withdrawn.
    const char* const serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    EXPECT_FALSE(IsFontFileRegistered(serif));
    ASSERT_TRUE(RegisterFontFile(serif));
    ASSERT_TRUE(RegisterFontFile(serif));
    UnregisterFontFile(serif);
    EXPECT_TRUE(IsFontFileRegistered(serif));
    UnregisterFontFile(serif);
    EXPECT_FALSE(IsFontFileRegistered(serif));
    EXPECT_FALSE(IsFontFileRegistered(nullptr));
    // The files registered earlier stay.
    std::unique_ptr<Platform::Fonts::CNativeFont, void (*)(Platform::Fonts::CNativeFont*)> font(
        Platform::Fonts::CreateFont("DejaVu Sans", 12, false, false), Platform::Fonts::ReleaseFont);
    EXPECT_STREQ(Platform::Fonts::GetFamilyName(font.get()), "DejaVu Sans");
}

/** DejaVu Serif's bytes with its family renamed (12 characters), a family no installed face has. */
std::string RenamedSerif(const char* family = "Velmor Serif")
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto replace = [&bytes](const std::string& from, const std::string& to) {
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
    };
    const auto utf16 = [](const char* text) {
        std::string wide;
        for (; *text != '\0'; ++text)
            wide += std::string(1, '\0') + *text;
        return wide;
    };
    replace("DejaVu Serif", family);
    replace(utf16("DejaVu Serif"), utf16(family));
    return bytes;
}

/** The families of fontconfig's application set. */
std::vector<std::string> ApplicationFamilies()
{
    std::vector<std::string> families;
    if (const FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication))
        for (int i = 0; i < set->nfont; ++i)
        {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                families.emplace_back(reinterpret_cast<const char*>(family));
        }
    return families;
}

// The application set is the process's: the fonts a host added there itself stay when ours go.
TEST_F(TextTests, AHostsOwnApplicationFontsStayWhenOursGo)
{
    const Velmor::Testing::CTemporaryFolder folder;
    const std::string hosts = folder / "hosts.ttf";
    std::ofstream(hosts, std::ios::binary) << RenamedSerif("Host's Serif");
    ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(hosts.c_str())));
    const char* const serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    ASSERT_TRUE(RegisterFontFile(serif));
    UnregisterFontFile(serif);
    const std::vector<std::string> families = ApplicationFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), "Host's Serif"), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end()) << "ours registered before";
    // The host takes its font back, as it would.
    FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
    int kept = 0;
    for (int i = 0; i < set->nfont; ++i)
    {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch
            && std::string(reinterpret_cast<const char*>(family)) == "Host's Serif")
            FcPatternDestroy(set->fonts[i]);
        else
            set->fonts[kept++] = set->fonts[i];
    }
    set->nfont = kept;
}

// A skin's font file is read once, through the check, and drawn from memory from then on: its
// path is never opened again, so a path that becomes a pipe, a device or a folder after the check
// neither holds the drawing (cairo's faces, Pango's layout of a character the font lacks) nor the
// withdrawal of another file; the text is what the face it was copied from draws.
// A drawing that waits on a pipe never ends; one in a fresh child under the sanitizers on a loaded
// machine can take over 10 s (the font configuration read again), so the bound is generous.
constexpr std::chrono::seconds kChildDrawingBound{60};

TEST_F(TextTests, ARegisteredFontDrawsFromMemoryWhateverItsPathBecomes)
{
    const Velmor::Testing::CTemporaryFolder folder;
    const std::string path = folder / "skin-serif.ttf";
    const std::string bytes = RenamedSerif();
    std::ofstream(path, std::ios::binary) << bytes;
    // A line cairo draws, the pixels returned, and one Pango lays out for the character the font
    // lacks, whose fallback face may differ by family.
    const auto draw = [this](const char* family, const char* name) {
        Testing::SCanvas canvas(160, 80);
        IDrawSurface& s = *canvas.surface;
        s.GetSource().SetRGB(1, 1, 1);
        s.Paint();
        Select(s);
        s.GetFont().SelectFontFace(family, kFontSlantNormal, kFontWeightNormal);
        s.GetSource().SetRGB(0, 0, 0);
        s.GetPath().MoveTo(4, 28);
        s.WriteText("Kordrax");
        s.GetPath().MoveTo(4, 68);
        s.WriteText("Kordrax \xE4\xB8\xAD");
        canvas.Snapshot(name);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 160; ++x)
                pixels.push_back(canvas.At(x, y));
        return pixels;
    };
    const std::vector<std::uint32_t> reference = draw("DejaVu Serif", "skin-font-reference");
    // In a child: cairo keeps what a family resolved to while the font configuration stays.
    const Velmor::Testing::SBoundedRun unregistered = Velmor::Testing::RunBounded(
        kChildDrawingBound, [&] { return draw("Velmor Serif", "skin-font-unregistered") != reference ? 1 : 0; });
    ASSERT_EQ(unregistered.result, 1) << "the family must come from the file alone";

    ASSERT_TRUE(RegisterFontFile(path.c_str()));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_ACCESS), 0);
    EXPECT_EQ(draw("Velmor Serif", "skin-font-registered"), reference);
    ASSERT_TRUE(RegisterFontFile(kDejaVuSans));
    UnregisterFontFile(kDejaVuSans);
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 1) << "the path was opened again";
    ::close(watch);

    for (const Velmor::Testing::EHostileFile kind : Velmor::Testing::kHostileFiles)
    {
        SCOPED_TRACE(Velmor::Testing::HostileFileName(kind));
        std::filesystem::remove_all(path);
        ASSERT_TRUE(Velmor::Testing::MakeHostileFile(kind, path, bytes.substr(0, 4096)));
        const Velmor::Testing::SBoundedRun run = Velmor::Testing::RunBounded(kChildDrawingBound, [&] {
            const bool same = draw("Velmor Serif", "skin-font-hostile") == reference;
            const bool registered = RegisterFontFile(kDejaVuSans);
            UnregisterFontFile(kDejaVuSans);
            return same && registered && draw("Velmor Serif", "skin-font-hostile") == reference ? 1 : 0;
        });
        EXPECT_TRUE(run.finished) << "the drawing waited on the path";
        EXPECT_EQ(run.result, 1);
    }
    UnregisterFontFile(path.c_str());
    EXPECT_FALSE(IsFontFileRegistered(path.c_str()));
}

/** The family of an installed face holding the character, or "". */
std::string FamilyWithCharacter(FcChar32 character)
{
    std::string family;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* characters = FcCharSetCreate();
    FcCharSetAddChar(characters, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcChar8* name = nullptr;
    if (fonts != nullptr && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcCharSetDestroy(characters);
    FcPatternDestroy(pattern);
    return family;
}

// "中" in DejaVu Sans, which lacks it: drawn and measured from a face that has it, not as the
// missing-glyph box cairo alone draws.
TEST_F(TextTests, ACharacterTheFontLacksComesFromAFaceThatHasIt)
{
    const std::string cjk = FamilyWithCharacter(0x4E2D);
    if (cjk.empty())
        GTEST_SKIP() << "no face with U+4E2D is installed (scripts/install-deps.sh installs fonts-wqy-microhei)";
    const char* kMiddle = "\xE4\xB8\xAD";
    constexpr int kSide = 40;
    const auto alphas = [](Testing::SCanvas& canvas) {
        std::vector<int> plane;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                plane.push_back(static_cast<int>(canvas.At(x, y) >> 24));
        return plane;
    };
    const auto distance = [](const std::vector<int>& a, const std::vector<int>& b) {
        long sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += std::abs(a[i] - b[i]);
        return sum;
    };
    // cairo alone, in a face of a family.
    const auto byCairo = [&](const char* family, const char* name) {
        Testing::SCanvas canvas(kSide, kSide);
        Select(*canvas.surface);
        cairo_t* cr = static_cast<cairo_t*>(canvas.surface->QueryInterface(kCairoContextInterfaceId));
        cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_move_to(cr, 8, 28);
        cairo_show_text(cr, kMiddle);
        canvas.Snapshot(name);
        return alphas(canvas);
    };
    const std::vector<int> box = byCairo("DejaVu Sans", "fallback-missing-glyph");
    const std::vector<int> glyph = byCairo(cjk.c_str(), "fallback-reference");

    Testing::SCanvas canvas(kSide, kSide);
    IDrawSurface& s = *canvas.surface;
    Select(s);
    s.GetPath().MoveTo(8, 28);
    s.WriteText(kMiddle);
    canvas.Snapshot("fallback-drawn");
    const std::vector<int> drawn = alphas(canvas);
    EXPECT_LT(distance(drawn, glyph) * 4, distance(drawn, box)) << "the glyph of " << cjk << ", not the box";

    // Measured as drawn: the glyph's own extents in the face that has it.
    cairo_t* cr = static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId));
    const Core::C2DDoubleRectangle measured = s.GetFont().GetTextExtents(kMiddle, kTextBoundaries);
    cairo_save(cr);
    cairo_select_font_face(cr, cjk.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_text_extents_t own;
    cairo_text_extents(cr, kMiddle, &own);
    cairo_restore(cr);
    EXPECT_NEAR(measured.width, own.x_advance - std::min(own.x_bearing, 0.0), 1.0);
    EXPECT_NEAR(measured.height, own.height, 1.0);
    // Text around it keeps the font that has its characters: the line is as wide as its parts.
    const double drive = s.GetFont().GetTextExtents("Drive ", kTextAsTypographicLine).width;
    EXPECT_NEAR(s.GetFont().GetTextExtents("Drive \xE4\xB8\xAD", kTextAsTypographicLine).width, drive + own.x_advance, 1.0);
    // And the current point moves on by the advance, as cairo's own text drawing moves it.
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    EXPECT_NEAR(x, 8 + own.x_advance, 1.0);
    EXPECT_EQ(y, 28);
}

// A host keeps cairo objects of its own alive past our last use of cairo, up to its exit: the
// library must leave cairo's process-wide caches alone (cairo asserts when a cache it is told to
// drop still holds a face).
TEST_F(TextTests, AHostsOwnCairoFacesOutliveOurTextAtExit)
{
    // Pango's font loading may have left a thread behind: the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static cairo_font_face_t* hostFace =
                cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            Testing::SCanvas canvas(60, 20);
            IDrawSurface& s = *canvas.surface;
            s.GetFont().SelectFontFace("sans-serif", kFontSlantNormal, kFontWeightNormal);
            s.GetPath().MoveTo(2, 15);
            s.WriteText("Drive");
            CFontDescription d;
            d.SetFace("DejaVu Sans");
            CFont font(d);
            s.GetFont().SelectFont(&font);
            s.WriteText("Tone");
            ReleaseNativeFont(GetDefaultNativeFont());
            std::exit(cairo_font_face_status(hostFace) == CAIRO_STATUS_SUCCESS ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Velmor::Graphics
