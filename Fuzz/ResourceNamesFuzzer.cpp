// Picture names in skins: each input line is a request to a client proxy over the graphic
// resources manager, "<op><scale digit><name>", with names in a folder of small pictures, also
// the derived forms name + ":alpha" and name1 + "<+>" + name2 (the line's name split at '|').
// Requests never fail loudly; the memory counters never go negative, and a forced purge of both
// managers empties them.
#include "Support/FuzzHarness.h"
#include "Velmor/Graphics/Images/CGraphicResourcesManager.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

using namespace Velmor;
using namespace Velmor::Graphics;

namespace
{

// The folder goes with the process.
struct SPictureFolder
{
    std::string path;
    ~SPictureFolder()
    {
        // The overload taking an error code is used so that a failed removal does not throw out of
        // a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The pictures are written on the first call and reused by later inputs. The returned reference
// stays valid until the static folder is destroyed at process exit.
const std::string& PictureFolder()
{
    static const SPictureFolder folder{[] {
        // The process id keeps fuzzers running side by side from sharing a folder and deleting
        // each other's pictures.
        const std::string path =
            (std::filesystem::temp_directory_path() / ("velmor-fuzz-pictures-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(path);
        CDIBBitmap opaque(Core::C2DSize(3, 2), 32), holed(Core::C2DSize(2, 2), 32);
        auto* words = static_cast<uint32_t*>(opaque.GetPixels());
        // 3 by 2 pixels make the 6 words. Both colours have 0xFF in the top byte, so the whole
        // picture is opaque.
        for (int i = 0; i < 6; ++i)
            words[i] = i % 2 != 0 ? 0xFFFFFFFFu : 0xFF102030u;
        // Index 3 is the last of the 2 by 2 pixels; its top byte of 0x80 makes it partly
        // transparent.
        static_cast<uint32_t*>(holed.GetPixels())[3] = 0x80404040u;
        WriteBitmapToPNGFile(opaque, (path + "/a.png").c_str());
        WriteBitmapToPNGFile(holed, (path + "/b.png").c_str());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before any request can name it.
        std::ofstream(path + "/c.svg") << "<svg width='4' height='3'><rect width='2' height='3' fill='#f00'/></svg>";
        // An existing file with no picture in it, so that a request can find its file and still
        // fail to decode it.
        std::ofstream(path + "/v1.2") << "not a picture";
        return path;
    }()};
    return folder.path;
}

} // namespace

VELMOR_FUZZ_TARGET(ResourceNames)
{
    const std::string& folder = PictureFolder();
    // A new manager for each input, so no cached picture carries over and a failure depends on
    // this input alone.
    CGraphicResourcesManager manager;
    {
        CGraphicResourcesManagerProxy client(manager);
        std::string_view text(reinterpret_cast<const char*>(data), size);
        int requests = 0;
        // The cap counts lines, not served requests: a line too short to use still takes one of
        // the 64.
        while (!text.empty() && requests++ < 64)
        {
            const size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // A last line without a newline takes all that is left, which empties the text and
            // ends the loop.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (line.size() < 2)
                continue;
            const char op = line[0];
            // Gives 0.5 to 4.0 in steps of a half. The digit '3' is byte 51, 51 % 8 = 3, so the
            // scale is 2.0.
            const double scale = 0.5 + (static_cast<unsigned char>(line[1]) % 8) * 0.5;
            line.remove_prefix(2);
            // For "a.png|b.png" the two names become paths to a.png and b.png in the folder.
            // Without a bar the first name is the whole line and the second stays empty; only the
            // joined request uses the second.
            const size_t bar = line.find('|');
            const std::string first = folder + "/" + std::string(line.substr(0, bar));
            const std::string second =
                bar == std::string_view::npos ? std::string() : folder + "/" + std::string(line.substr(bar + 1));
            bool transparent = false;
            // Declared inside the loop so that each result is released before the next request,
            // and the last one before the forced purge below.
            std::unique_ptr<ISharedBitmap> bitmap;
            std::unique_ptr<I2DGraphics> graphics;
            // 'b' is 98 and 98 % 7 = 0, an image request. Where char is signed, a byte above 127
            // can give a negative remainder, which falls to the default branch.
            switch (op % 7)
            {
            case 0:
                bitmap.reset(client.GetImageBitmap(first.c_str(), &transparent, scale));
                break;
            case 1:
                bitmap.reset(client.GetMaskBitmap(first.c_str(), scale));
                break;
            case 2:
                bitmap.reset(client.GetAlphaMaskBitmap(first.c_str(), scale));
                break;
            case 3:
                bitmap.reset(client.GetJoinedImageBitmap(first.c_str(), second.c_str(), &transparent, scale));
                break;
            case 4:
                graphics.reset(client.CreateImageGraphics(first.c_str(), scale, 2.0));
                break;
            case 5:
                client.PurgeIfOverBudget();
                break;
            default:
                client.PurgeResources(false);
                break;
            }
            if (graphics != nullptr)
            {
                graphics->SetSize(Core::C2DSize(4, 4));
                CDIBBitmap target(Core::C2DSize(4, 4), 32);
                if (std::unique_ptr<IDrawSurface> surface{target.CreateDrawSurface()})
                    graphics->Draw(*surface);
                graphics->HitTest(Core::C2DPoint(1, 1));
            }
            // A null result is allowed, as the name may match no picture. Otherwise one share
            // belongs to the caller and at least one more must be the cache's.
            if (bitmap != nullptr && bitmap->GetShareCount() < 2)
                Fuzz::Fail("ResourceNames", "a bitmap handed out is not shared with the cache");
            if (client.GetPictureMemory() < 0 || client.GetMaskMemory() < 0 || manager.GetPictureMemory() < 0 ||
                manager.GetMaskMemory() < 0)
                Fuzz::Fail("ResourceNames", "a memory counter went negative");
        }
        client.PurgeResources(true);
        if (client.GetPictureMemory() != 0 || client.GetMaskMemory() != 0)
            Fuzz::Fail("ResourceNames", "a forced purge leaves memory counted");
    }
    // The proxy has been destroyed at the end of the block above, so the manager is purged with no
    // client left.
    manager.PurgeResources(true);
    if (manager.GetPictureCount() != 0 || manager.GetMaskCount() != 0)
        Fuzz::Fail("ResourceNames", "a forced purge leaves entries");
    return 0;
}
