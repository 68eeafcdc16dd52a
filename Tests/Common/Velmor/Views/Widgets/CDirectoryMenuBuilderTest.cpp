/*
 * Runs the directory menu builder over real temporary folders and compares the menu it makes as
 * text. Attributes and connected objects are set first, then BuildMenu scans the folders, and from
 * then on a choice in the menu and writes to the connected path and index keep each other in step.
 * The other tests cover the limits on depth and item count, which keep a scan of any user folder
 * finite, and the form of the cache key.
 */
#include "Velmor/Views/Widgets/CDirectoryMenuBuilder.h"

#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/GUI/CMenu.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velmor::GUI::Widgets
{
namespace
{

// The folder must exist already, since ofstream makes the file but no directories.
void Touch(const std::string& path)
{
    std::ofstream file(path);
    file << "x";
}

/** The menu as text: items by title, submenus in brackets, check marks as "*". */
std::string Describe(const CMenuBase& menu)
{
    std::string text;
    for (int i = 0; i < menu.GetItemsCount(); ++i)
    {
        const CMenuBase::SItemView item = menu.GetItem(i);
        text += (text.empty() ? "" : " ") + item.title + (item.checked ? "*" : "");
        // A submenu without items still gives its brackets, as in "Empty[]", so an empty folder
        // can be told from a file.
        if (item.submenu != nullptr)
            text += "[" + Describe(*item.submenu) + "]";
    }
    return text;
}

// Counts the submenu levels below a menu: 0 for a flat one, 1 for "Sub[d]", and for several
// branches the deepest counts.
int Depth(const CMenuBase& menu)
{
    int deepest = 0;
    for (int i = 0; i < menu.GetItemsCount(); ++i)
        if (CMenuBase* sub = menu.GetItem(i).submenu)
            deepest = std::max(deepest, 1 + Depth(*sub));
    return deepest;
}

TEST(DirectoryMenuBuilderTest, UserFoldersGiveABoundedMenu)
{
    Testing::CTemporaryFolder folder;
    const std::string root = folder.MakeFolder("presets");
    Touch(root + "/b.wav");
    Touch(root + "/a.wav");
    Touch(root + "/c.WAV"); // the case of the extension counts
    Touch(root + "/notes.txt");
    Touch(root + "/.wav");  // no name before the extension
    folder.MakeFolder("presets/Empty");
    Touch(folder.MakeFolder("presets/Sub") + "/d.aif");
    std::filesystem::create_symlink(root, root + "/Sub/back-to-top");          // a loop
    std::filesystem::create_symlink(root + "/a.wav", root + "/linked.wav");     // a linked file is a file
    std::string deep = "presets/Deep";
    // With "Deep" itself the chain has kMaxDepth + 5 folders, so the file at its bottom lies past
    // the limit and must not be listed.
    for (int i = 0; i < CDirectoryMenuBuilder::kMaxDepth + 4; ++i)
        deep += "/" + std::to_string(i);
    Touch(folder.MakeFolder(deep) + "/bottom.wav");

    CMenu menu("Select");
    CDirectoryMenuBuilder builder(menu);
    builder.SetAttributes((root + "/").c_str(), "*.wav;*.aif", nullptr);
    builder.BuildMenu();
    EXPECT_TRUE(builder.WasCut());
    EXPECT_EQ(Depth(menu), CDirectoryMenuBuilder::kMaxDepth);
    const std::string text = Describe(menu);
    // Folders come before files, each group in name order. Searching for "Empty" skips the long
    // "Deep" branch at the front, and the rest shows what was left out: c.WAV, notes.txt, .wav and
    // the link back to the top.
    EXPECT_EQ(text.substr(text.find("Empty")), "Empty[] Sub[d] a b linked");
    EXPECT_EQ(builder.GetEntries().size(), 4u);
}

TEST(DirectoryMenuBuilderTest, AHugeFolderStopsAtTheItemBound)
{
    Testing::CTemporaryFolder folder;
    const std::string root = folder.MakeFolder("many");
    // Fifty files more than the bound, so the menu has to end at exactly kMaxItems and say that it
    // was cut.
    for (int i = 0; i < CDirectoryMenuBuilder::kMaxItems + 50; ++i)
        Touch(root + "/f" + std::to_string(i) + ".wav");
    CMenu menu("Select");
    CDirectoryMenuBuilder builder(menu);
    builder.SetAttributes(root.c_str(), "*.*", nullptr);
    builder.BuildMenu();
    EXPECT_EQ(menu.GetItemsCount(), CDirectoryMenuBuilder::kMaxItems);
    EXPECT_TRUE(builder.WasCut());
}

TEST(DirectoryMenuBuilderTest, AChoiceWritesPathNameRootAndIndex)
{
    Testing::CTemporaryFolder folder;
    const std::string factory = folder.MakeFolder("factory");
    const std::string user = folder.MakeFolder("user");
    Touch(factory + "/Clean.preset");
    Touch(user + "/Mine.preset");
    DataModel::Objects::CCaptureString path;
    DataModel::Objects::CCaptureString name;
    DataModel::Objects::CCaptureParam index;
    DataModel::Objects::CCaptureParam rootIndex;
    CMenu menu("Select");
    CDirectoryMenuBuilder builder(menu);
    // Two directories are scanned, but three root paths are given, in another order: "none" is 0,
    // user is 1 and factory is 2. The root index counts in this second list, so it differs from
    // the file's own index.
    builder.SetAttributes((factory + ";" + user).c_str(), "*.preset", (folder.Path() + "/none;" + user + ";" + factory).c_str());
    index.GetInfoObject().SetMinValue(-1);
    index.GetInfoObject().SetMaxValue(100);
    rootIndex.GetInfoObject().SetMinValue(-1);
    rootIndex.GetInfoObject().SetMaxValue(10);
    // The path and the index work in both directions, as the writes further down show: a choice
    // sets them, and setting them makes a choice.
    builder.ConnectPathString(&path);
    builder.SetNameString(&name);
    builder.ConnectIndexParam(&index);
    builder.SetRootIndexParam(&rootIndex);
    builder.BuildMenu();
    // Building lowers the maximum from 100 to the last index: two files, so 1.
    EXPECT_EQ(index.GetInfo().GetMaxValue(), 1.0);

    ASSERT_TRUE(menu.ChoosePath("Mine"));
    EXPECT_STREQ(path.GetValue(), (user + "/Mine.preset").c_str());
    EXPECT_STREQ(name.GetValue(), "Mine");
    EXPECT_EQ(index.GetValue(), 1.0);
    EXPECT_EQ(rootIndex.GetValue(), 1.0); // the second root path holds it
    EXPECT_EQ(Describe(menu), "Clean Mine*");

    // Moving the index from elsewhere moves the selection; so does the path.
    index.SetValue(0);
    EXPECT_STREQ(name.GetValue(), "Clean");
    // Clean lies in factory, the third root path, hence 2 although the file's index is 0.
    EXPECT_EQ(rootIndex.GetValue(), 2.0);
    EXPECT_EQ(Describe(menu), "Clean* Mine");
    path.SetValue((user + "/Mine.preset").c_str());
    EXPECT_EQ(Describe(menu), "Clean Mine*");

    // The selected file deleted: a rebuild selects nothing and writes nothing.
    std::filesystem::remove(user + "/Mine.preset");
    builder.BuildMenu();
    EXPECT_EQ(Describe(menu), "Clean");
    EXPECT_EQ(builder.GetCurrentIndex(), -1);
    EXPECT_STREQ(name.GetValue(), "Mine"); // as the last choice left it
}

TEST(DirectoryMenuBuilderTest, CacheKeys)
{
    // Trailing slashes and the asterisks are dropped and the parts are joined without a separator.
    // A directory given twice stays twice, so "/a/;/a" becomes "/a/a".
    EXPECT_EQ(CDirectoryMenuBuilder::GetCacheKey("/a/;/a", "*.wav;*.aif", "/r/"),
              "directories=[/a/a]-filetypes=[.wav.aif]-root_path=[/r]");
    // One "*.*" takes in every file, so it empties the whole list of types whatever stands beside
    // it.
    EXPECT_EQ(CDirectoryMenuBuilder::GetCacheKey("/a", "*.wav;*.*;*.aif", nullptr), "directories=[/a]-filetypes=[]-root_path=[]");
}

} // namespace
} // namespace Velmor::GUI::Widgets
