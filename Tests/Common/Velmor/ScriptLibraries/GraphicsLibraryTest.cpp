/*
 * Runs scripts against the Graphics library and compares the outcome with pixels, sizes and log
 * messages seen from the C++ side. Scripts draw either on bitmaps they create or on the current
 * draw surface, which C++ code sets for the time of a draw. Lifetime is the main concern: a
 * context on a script's own bitmap keeps that bitmap alive, while whatever a script took from the
 * current draw must stop working once the surface is gone.
 */
#include "ScriptLibraryTestSupport.h"

#include "Support/CTemporaryFolder.h"
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"
#include "Velmor/Graphics/Bitmaps/CBitmap.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CurrentDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Images/ImageFiles.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Velmor::ScriptLibraries
{
namespace
{

/** The 32-bit word at a pixel of a loaded picture (top row first). */
std::uint32_t PixelOf(const Graphics::IBitmap& bitmap, int x, int y)
{
    // The row length comes from the bitmap's context because rows may be padded beyond width times
    // four. Widening y before the multiplication keeps the offset from overflowing an int. The
    // bitmap must have 32 bits per pixel and contain the point.
    const auto* row = static_cast<const std::uint8_t*>(bitmap.GetPixels())
                      + static_cast<std::ptrdiff_t>(y) * Graphics::GetBitmapContextBytesPerRow(bitmap.GetNativeHandle());
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

/** A surface on a bitmap that is "being drawn" for the scope of the object. */
struct SDraw
{
    // The surface set before is remembered and put back at the end, so draws can nest. Declare the
    // object after its surface, so that the surface is still alive when the draw ends.
    explicit SDraw(Graphics::IDrawSurface& surface) : previous(Graphics::SetCurrentDrawSurface(&surface)) {}
    ~SDraw() { Graphics::SetCurrentDrawSurface(previous); }
    Graphics::IDrawSurface* previous;
};

} // namespace

TEST(GraphicsLibrary, EnumerationsCarryTheDrawingInterfacesNumbers)
{
    Testing::SLibraryEngine graphics("Vm::Graphics");
    // The numbers are written out here and not taken from the C++ enumerations, so a renumbering
    // there shows up as a failure.
    const std::pair<const char*, int> values[] = {
        {"kExtendNone", 0},       {"kExtendPad", 3},        {"kFilterFast", 0},        {"kFilterGaussian", 5},
        {"kFontSlantItalic", 1},  {"kFontWeightBold", 1},   {"kTextAsTypographicLine", 1}, {"k8Bits", 8},
        {"k24Bits", 24},          {"k32Bits", 32},          {"kDrawOpOver", 2},         {"kDrawOpXor", 11},
        {"kDrawOpAdd", 12},       {"kDrawOpMultiply", 14},  {"kDrawOpDifference", 23},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(graphics.Text(std::string("return formatInt(Vm::Graphics::") + name + ");"), std::to_string(value)) << name;
}

TEST(GraphicsLibrary, CreateBitmapMakesBitmapsWithinTheBoundOnly)
{
    Testing::SLibraryEngine graphics("Vm::Graphics");
    // A side may run from 1 to 16384, and each side is checked by itself: "16384, 1" works while
    // "1, 16385" gives null. The last case forces a number that is no pixel format through a cast,
    // and it is refused as well.
    const std::pair<const char*, const char*> cases[] = {
        {"10, 20", "10x20"},
        {"4, 4, Vm::Graphics::k8Bits", "4x4"},
        {"16384, 1", "16384x1"},
        {"16385, 1", "null"},
        {"1, 16385", "null"},
        {"-1, 5", "null"},
        {"0, 5", "null"},
        {"4, 4, Vm::Graphics::EPixelFormat(7)", "null"},
    };
    for (const auto& [arguments, answer] : cases)
        EXPECT_EQ(graphics.Text(std::string("auto b = Vm::Graphics::CreateBitmap(") + arguments
                                + "); return b is null ? \"null\" : formatInt(b.width) + \"x\" + formatInt(b.height);"),
                  answer)
            << arguments << graphics.log.All();
}

// A bitmap the script draws on through a context of its own comes back from its PNG file.
TEST(GraphicsLibrary, ScriptsDrawIntoBitmapsAndSaveThemAsPNG)
{
    Velmor::Testing::CTemporaryFolder folder;
    Testing::SLibraryEngine graphics("Vm::Graphics");
    // Script file access goes by the engine's path policy. Saving needs the write root here; the
    // read root is added further down, before a script loads a picture. The C++ load in between is
    // not given the engine at all.
    graphics.engine.GetPathPolicy().AddWriteRoot(folder.Path());
    const std::string path = folder / "drawn.dat"; // PNG whatever the extension
    ASSERT_EQ(graphics.Text("Vm::Graphics::Bitmap@ b = Vm::Graphics::CreateBitmap(10, 20);"
                            "Vm::Graphics::Context@ c = b.BuildContext();"
                            "c.source.SetRGB(1, 0, 0); c.path.Rectangle(0, 0, 10, 20); c.FillPath();"
                            "return Vm::Graphics::SaveImageFile(b, \"" + path + "\") ? \"saved\" : \"failed\";"),
              "saved")
        << graphics.log.All();
    // A context keeps the bitmap it draws on after the script let go of the bitmap.
    EXPECT_TRUE(graphics.Run("Vm::Graphics::Context@ c = Vm::Graphics::CreateBitmap(10, 20).BuildContext(); c.Paint();"))
        << graphics.log.All();
    std::unique_ptr<Graphics::IBitmap> loaded(new Graphics::CBitmap(Graphics::LoadPNGFile(path.c_str(), nullptr)));
    // PixelOf reads through this handle, so a failed load has to end the test here.
    ASSERT_NE(loaded->GetNativeHandle(), nullptr);
    EXPECT_EQ(loaded->GetSize(), Core::C2DSize(10, 20));
    // The word holds alpha, red, green and blue from the top byte down, so opaque red is
    // 0xFFFF0000. The rectangle filled the whole bitmap, so the choice of pixel does not matter.
    EXPECT_EQ(PixelOf(*loaded, 5, 10), 0xFFFF0000u);

    graphics.engine.GetPathPolicy().AddReadRoot(folder.Path());
    // The copy has its extension in capitals, so a loader that compared extensions by exact case
    // would fail the next check.
    std::filesystem::copy_file(path, folder / "upper.PNG");
    EXPECT_EQ(graphics.Text("auto b = Vm::Graphics::LoadImageFile(\"" + folder / "upper.PNG" + "\");"
                            "return b is null ? \"null\" : formatInt(b.width) + \"x\" + formatInt(b.height);"),
              "10x20");
    EXPECT_EQ(graphics.Text("return Vm::Graphics::LoadImageFile(\"\") is null ? \"null\" : \"bitmap\";"), "null");
}

TEST(GraphicsLibrary, TheCurrentContextDrawsOnTheSurfaceBeingDrawnAndLeavesItIntact)
{
    Testing::SLibraryEngine graphics("Vm::Graphics");
    EXPECT_EQ(graphics.Text("return Vm::Graphics::GetCurrentContext() is null ? \"null\" : \"context\";"), "null");

    // 32 bits per pixel, as PixelOf needs. The bitmap is declared before the surface so that it is
    // destroyed after it.
    Graphics::CDIBBitmap bitmap(Core::C2DSize(8, 8), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    ASSERT_NE(surface, nullptr);
    {
        // The script lets go of its context inside this scope, while the surface is still current.
        // The surface belongs to the unique_ptr, so that release must not destroy it.
        SDraw draw(*surface);
        EXPECT_TRUE(graphics.Run("Vm::Graphics::Context@ c = Vm::Graphics::GetCurrentContext();"
                                 "c.source.SetRGB(0, 0, 1); c.Paint(); @c = null;"))
            << graphics.log.All();
    }
    EXPECT_EQ(PixelOf(bitmap, 3, 3), 0xFF0000FFu);
    // Released by the script, the surface still draws.
    surface->GetSource().SetRGB(0, 1, 0);
    surface->Paint();
    EXPECT_EQ(PixelOf(bitmap, 3, 3), 0xFF00FF00u);
}

// A context from the draw, and every part taken from it, kept by a script past the draw must not
// reach the surface once it is gone: each use raises the script exception instead.
TEST(GraphicsLibrary, WhatAScriptKeepsOfADrawIsDeadAfterIt)
{
    Testing::SLibraryEngine graphics("Vm::Graphics");
    // The script's globals hold the context and the parts taken from it, so the handles outlive
    // both Keep() and the draw. Keep() also selects the red pattern and paints, which shows that
    // the handles worked while the draw lasted.
    ASSERT_TRUE(graphics.engine.AddScriptCode("kept", R"(
        Vm::Graphics::Context@ kept; Vm::Graphics::DrawPath@ path; Vm::Graphics::DrawPatternSelect@ source;
        Vm::Graphics::DrawPatternSelect@ mask; Vm::Graphics::DrawSettings@ settings; Vm::Graphics::DrawTransform@ transform;
        Vm::Graphics::DrawFont@ font; Vm::Graphics::DrawPatternFactory@ patterns; Vm::Graphics::DrawPattern@ red;
        Vm::Graphics::GradientDrawPattern@ gradient;
        void Keep()
        {
            @kept = Vm::Graphics::GetCurrentContext();
            @path = kept.path; @source = kept.source; @mask = kept.mask; @settings = kept.settings;
            @transform = kept.transform; @font = kept.font; @patterns = kept.patterns;
            @red = patterns.NewRGB(1, 0, 0); @gradient = patterns.NewLinearGradient(0, 0, 1, 1);
            red.SelectAsSource(); kept.Paint();
        })",
                                              nullptr, 0));
    ASSERT_TRUE(graphics.engine.BuildScripts(nullptr)) << graphics.log.All();
    // Each entry uses one kept handle. The last one needs no draw: it takes a path from a context
    // on a bitmap of its own, and both are released at the inner brace before the path is used.
    const char* uses[] = {
        "kept.Paint();",          "kept.WriteText(\"x\");",        "path.MoveTo(1, 1);",     "source.SetRGB(1, 0, 0);",
        "mask.SetRGBA(1, 0, 0, 1);", "settings.lineWidth = 2;",  "transform.Rotate(1);",   "font.SetFontSize(12);",
        "patterns.NewRGB(0, 0, 0);", "red.SelectAsSource();",    "gradient.AddColorStopRGB(0, 1, 1, 1);",
        "Vm::Graphics::DrawPath@ p; { auto b = Vm::Graphics::CreateBitmap(4, 4); @p = b.BuildContext().path; } p.MoveTo(1, 1);",
    };
    {
        Graphics::CDIBBitmap bitmap(Core::C2DSize(8, 8), 32);
        std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
        // Locals end in reverse order: first the draw, then the surface, then the bitmap. After
        // this block the kept handles therefore refer to a surface that no longer exists.
        SDraw draw(*surface);
        ASSERT_TRUE(graphics.Run("Keep();")) << graphics.log.All();
        EXPECT_EQ(PixelOf(bitmap, 1, 1), 0xFFFF0000u);
    }
    Graphics::CDIBBitmap later(Core::C2DSize(8, 8), 32);
    std::unique_ptr<Graphics::IDrawSurface> laterSurface(later.CreateDrawSurface());
    // The first pass runs with no current surface, the second with a different one. The second
    // would catch a handle that looks up whatever surface is current instead of remembering its
    // own.
    for (bool laterDraw : {false, true})
    {
        // Held by pointer so that the draw exists in the second pass only; it ends with the pass.
        std::unique_ptr<SDraw> draw(laterDraw ? new SDraw(*laterSurface) : nullptr);
        for (const char* use : uses)
        {
            SCOPED_TRACE(std::string(use) + (laterDraw ? " during a later draw" : ""));
            // Without this, the message left by an earlier use would satisfy the check for this
            // one.
            graphics.log.messages.clear();
            EXPECT_FALSE(graphics.Run(use));
            EXPECT_TRUE(graphics.log.Has("Exception: Dead object access")) << graphics.log.All();
        }
    }
    // The new bitmap's pixels are zero, so a red Paint() that got through would change this word.
    EXPECT_EQ(PixelOf(later, 1, 1), 0u) << "nothing reached the later surface";
}

} // namespace Velmor::ScriptLibraries
