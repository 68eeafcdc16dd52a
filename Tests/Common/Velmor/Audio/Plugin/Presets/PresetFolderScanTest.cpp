/*
 * Checks how a folder of preset files turns into a flat list and a tree of folders. One scan fills
 * both, records the global index at which a bank starts and returns the number of presets found.
 * The tree's items are positions in the list, while the presets carry global indices counted from
 * the start index passed in. Loading a preset goes through the loader given to the scan.
 */
#include "Velmor/Audio/Plugin/Presets/PresetFolderScan.h"
#include "Velmor/Audio/Plugin/Detail/CPresetList.h"
#include "Velmor/Audio/Plugin/Detail/IPresetFileLoader.h"

#include "Support/CTemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmor::Audio::Plugin
{
namespace
{

// Keeps the arguments of the last load. A null context is stored as a text of its own to tell it
// from an empty one, and the index starts at -2, which no preset here has.
class CRecordingLoader final : public Detail::IPresetFileLoader
{
public:
    bool LoadPresetFileAt(const char* path, const char* context, int index) override
    {
        mPath = path;
        mContext = context != nullptr ? context : "(null)";
        mIndex = index;
        return true;
    }
    std::string mPath;
    std::string mContext;
    int mIndex = -2;
};

std::vector<std::string> Names(const Detail::CPresetList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.GetItem(i).GetName());
    return names;
}

TEST(ScanPresetFolder, ListsDepthFirstWithBankStartsAtTheTopLevel)
{
    Velmor::Testing::CTemporaryFolder root;
    root.MakeFolder("A/Deep");
    root.MakeFolder("B");
    for (const char* file : {"A/a1.preset", "A/a2.preset", "A/Deep/a0.preset", "B/b1.preset", "B/b2.preset",
                             "Lead 2.preset", "Lead.preset", "x.preset", "y.preset", "Upper.PRESET", "notes.txt"})
        root.MakeFile(file);
    root.MakeFolder("Empty");

    Folder<int, int> tree("User Presets");
    Detail::CPresetList list;
    CRecordingLoader loader;
    // Bank A starts at 10, B at 10 + 3 = 13, and both Empty and the folder's own files at 13 + 2 =
    // 15. Deep gets no entry, as it isn't at the top level.
    std::vector<int> bankStarts;
    const int found = ScanPresetFolder(root.Path().c_str(), tree, list, &loader, 10, &bankStarts);

    // Eleven files are made, but notes.txt and Upper.PRESET don't count: the extension has to
    // match in case too.
    EXPECT_EQ(found, 9);
    // Subfolders come before a folder's own files, so a0 precedes a1. Lead comes before Lead 2,
    // although a space sorts before a dot, so the extension takes no part in the order.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a0", "a1", "a2", "b1", "b2", "Lead", "Lead 2", "x", "y"}));
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetFile(i).GetIndex(), 10 + i);
    // A (3 presets), B (2), Empty (none: an empty bank), then the folder's own files.
    EXPECT_EQ(bankStarts, (std::vector<int>{10, 13, 15, 15}));

    // The empty folder still gets its node in the tree.
    ASSERT_EQ(tree.GetSubFolders().GetCount(), 3);
    const IFolder<int>& a = tree.GetSubFolders().GetItem(0);
    EXPECT_STREQ(a.GetName(), "A");
    ASSERT_EQ(a.GetSubFolders().GetCount(), 1);
    EXPECT_EQ(a.GetSubFolders().GetItem(0).GetItems().GetCount(), 1);
    EXPECT_EQ(a.GetItems().GetCount(), 2);
    EXPECT_EQ(a.GetItems().GetItem(0), 1); // positions in the list, not global indices
    ASSERT_EQ(tree.GetItems().GetCount(), 4);
    EXPECT_EQ(tree.GetItems().GetItem(0), 5);

    // Goes two levels down in the copy to show that nested folders are copied with their items.
    const Folder<int, int> copy(tree);
    EXPECT_EQ(copy.GetSubFolders().GetItem(0).GetSubFolders().GetItem(0).GetItems().GetItem(0), 0);

    // Position 3 is b1, and the loader receives its global index 10 + 3 = 13.
    ASSERT_TRUE(list.GetFile(3).Load());
    EXPECT_EQ(loader.mPath, root / "B/b1.preset");
    EXPECT_EQ(loader.mContext, "(null)");
    EXPECT_EQ(loader.mIndex, 13);
}

TEST(ScanPresetFolder, MissingFolderGivesNothing)
{
    Folder<int, int> tree("Factory Presets");
    Detail::CPresetList list;
    std::vector<int> bankStarts;
    // Here not even the folder's own files get a bank start, unlike an existing folder without
    // presets. No loader is needed for a scan.
    EXPECT_EQ(ScanPresetFolder("/nonexistent/velmor/presets", tree, list, nullptr, 0, &bankStarts), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(bankStarts.empty());
    EXPECT_EQ(tree.GetSubFolders().GetCount(), 0);
    // A preset file made outside a scan has nothing to load it, so Load returns false.
    CXMLPresetFile unowned;
    EXPECT_FALSE(unowned.Load());
}

} // namespace
} // namespace Velmor::Audio::Plugin
