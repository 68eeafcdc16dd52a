/*
 * Checks who shares and who releases cursors and pictures. The cursor tests clone a system cursor
 * and watch its share count, then try which kinds exist. The picture test loads one file through
 * two skins' proxies and follows the count in the shared manager as skins and holders go. That
 * manager is a single instance for the whole process, so the test empties it before counting.
 */
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"
#include "Velmor/Graphics/Bitmaps/ISharedBitmap.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>

namespace Velmor::GUI
{
namespace
{

// The original and its clones count as equal holders of one native cursor, and it does not matter
// which of them goes first.
TEST(CursorTest, ClonesShareTheNativeCursorUntilTheLastGoes)
{
    std::unique_ptr<CCursor> hand(CCursor::CreateSystemCursor(1));
    ASSERT_NE(hand, nullptr);
    std::unique_ptr<ICursor> clone(hand->Clone());
    std::unique_ptr<ICursor> second(clone->Clone());
    EXPECT_EQ(hand->GetShareCount(), 3);
    EXPECT_EQ(clone->GetNativeHandle(), 1);

    // Giving one clone a new handle takes it out of the shared group, so the count falls from 3 to
    // 2 and the others are unaffected.
    second->SetNativeHandle(12);
    EXPECT_EQ(second->GetNativeHandle(), 12);
    EXPECT_EQ(hand->GetNativeHandle(), 1) << "the other clones keep the old cursor";
    EXPECT_EQ(hand->GetShareCount(), 2);
    hand.reset();
    EXPECT_EQ(clone->GetNativeHandle(), 1) << "alive while a clone is";
    EXPECT_EQ(static_cast<CCursor&>(*clone).GetShareCount(), 1);
}

TEST(CursorTest, SystemCursorKindsAndNames)
{
    // Covers both ends of the valid range, 0 to 13, with the nearest value beyond each. An unknown
    // kind gives a null pointer, not a default cursor.
    const struct
    {
        std::int32_t kind;
        bool exists;
    } cases[] = {{0, true}, {12, true}, {13, true}, {14, false}, {-1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CCursor> cursor(CCursor::CreateSystemCursor(c.kind));
        EXPECT_EQ(cursor != nullptr, c.exists);
        if (cursor)
        {
            EXPECT_EQ(cursor->GetNativeHandle(), c.kind);
        }
    }
    IResourcesManager& manager = CResourcesManager::GetInstance();
    EXPECT_EQ(&manager, &CResourcesManager::GetInstance());
    EXPECT_EQ(&CResourcesManager::GetFontManager(), &Graphics::CFontManager::GetInstance());
    for (const char* name : {static_cast<const char*>(nullptr), "", "knob.cur"})
        EXPECT_EQ(std::unique_ptr<ICursor>(manager.GetCursor(name)), nullptr) << "no backend has cursors by name";
}

// A picture leaves the shared manager only when nobody holds it and a proxy purges or ends. The
// steps release the holders one at a time to show that each of them is enough to keep it.
TEST(ResourcesManagerTest, ASkinsProxyDropsItsPicturesAndTheSharedOnesNobodyElseHolds)
{
    Velmor::Testing::CTemporaryFolder folder;
    const std::string path = folder / "knob.png";
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
    ASSERT_EQ(cairo_surface_write_to_png(picture, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(picture);

    IResourcesManager& shared = CResourcesManager::GetInstance();
    // The picture count is not part of the interface; the cast to a reference throws if the
    // manager is of another type.
    auto& sharedPictures = dynamic_cast<Graphics::CGraphicResourcesManagerBase&>(shared.GetGraphicResourcesManager());
    // Pictures left behind by earlier tests would otherwise spoil the counts below.
    shared.PurgeResources(true);
    std::unique_ptr<Graphics::ISharedBitmap> kept;
    {
        CResourcesManagerProxy skinA(shared);
        CResourcesManagerProxy skinB(shared);
        {
            // Held only within this block, so that kept, loaded through skin B, is the one bitmap
            // still in use when skin A purges. Both loads name the same path and give a single
            // shared picture.
            std::unique_ptr<Graphics::ISharedBitmap> a(skinA.GetGraphicResourcesManager().GetImageBitmap(path.c_str(), nullptr, 1.0));
            ASSERT_NE(a, nullptr);
            kept.reset(skinB.GetGraphicResourcesManager().GetImageBitmap(path.c_str(), nullptr, 1.0));
        }
        EXPECT_EQ(sharedPictures.GetPictureCount(), 1u);
        skinA.PurgeResources(false);
        EXPECT_EQ(sharedPictures.GetPictureCount(), 1u) << "the other skin still holds it";
    }
    EXPECT_EQ(sharedPictures.GetPictureCount(), 1u) << "a picture in use survives its skins";
    kept.reset();
    {
        // Loads nothing; it is here only to end, since a proxy's destructor also clears unused
        // shared pictures.
        CResourcesManagerProxy skinC(shared);
    }
    EXPECT_EQ(sharedPictures.GetPictureCount(), 0u) << "the next skin's end drops what nobody holds";
}

} // namespace
} // namespace Velmor::GUI
