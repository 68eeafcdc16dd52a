/*
 * Loads a minimal skin for each action type and looks the action up by its id in the skin's model,
 * without triggering it.
 */
#include "SkinUITestSupport.h"

#include <gtest/gtest.h>

namespace Velmor::AppEngine
{
namespace
{

using Testing::CSkinHost;
using Testing::EHost;

/** Every skin may name the twelve GUI action types in its ACTION elements. */
TEST(SkinGUIActions, EverySkinKnowsTheTwelveGUIActionTypes)
{
    for (const char* type : {"DisplayFileOpenDialog", "DisplayFileSaveDialog", "DisplayFolderSelectDialog",
                             "DisplayMessageBox", "OpenUrl", "OpenDirectory", "DisplayObjectLoadDialog",
                             "DisplayObjectSaveDialog", "CopyObject", "PasteObject", "LoadObject", "SaveObject"})
    {
        // A new host for each type, since the ids repeat: an 'a' left from the previous skin could
        // otherwise satisfy the lookup below.
        CSkinHost host(EHost::NativeAndLight);
        // A failed load ends the whole test, leaving later types untried, whereas a missing object
        // below lets the loop go on.
        ASSERT_TRUE(host.mFactory.LoadFromString((std::string("<SKIN right_click_action='a'><PARAM id='p'/><ACTION type='") +
                                                  type + "' id='a' object_id='p'/></SKIN>")
                                                     .c_str(),
                                                 nullptr))
            << type << ": " << host.Log();
        EXPECT_NE(host.mSkinUI.mModel.GetObjects().GetObject("a"), nullptr) << type;
    }
}

} // namespace
} // namespace Velmor::AppEngine
