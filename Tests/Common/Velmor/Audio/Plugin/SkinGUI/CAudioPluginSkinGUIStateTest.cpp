/*
 * Checks that a plug-in GUI's state survives being written and read back: the order of its keys,
 * the stored form of skin paths, the limits on the zoom and the rules for the changed flag.
 * WriteGUI and ReadGUI carry the state through XML text, and a CEditorHost supplies an editor with
 * its paths, connections and main loop. A typical case writes from one editor and reads into a
 * second one, so that nothing left in the first can hide a loss. Where a reload could follow, the
 * loop is run before loads are counted.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "Velmor/Audio/Plugin/CDeferredPluginGUI.h"

#include "SkinGUITestSupport.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Velmor::Audio::Plugin::Testing
{
namespace
{

/** The "GUI" object as XML text, written in the context given ("" for a project state). */
std::string WriteGUI(IPluginGUI& gui, const char* situation = "")
{
    // Declared before the data object, which is given its address, so it outlives it. For a
    // project the attribute is left out altogether, not set to an empty string.
    Containers::CNamedAttributes context;
    if (*situation != '\0')
        context.SetValue("ApplicativeContext", situation);
    Serialization::CXmlDataObject xml("GUI");
    xml.SetContext(&context);
    EXPECT_TRUE(gui.SerializeTo(xml));
    char* text = nullptr;
    EXPECT_TRUE(xml.Print(text));
    // The printed text is an array the caller must free. It is released after the returned string
    // has copied it, and a null text gives an empty string, since a std::string must not be built
    // from null.
    std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? owned.get() : "";
}

// Returns void because ASSERT_TRUE needs it. A failed parse leaves only this helper: the test is
// marked as failed, but the caller goes on with a GUI that has read nothing.
void ReadGUI(IPluginGUI& gui, const std::string& text, const char* situation = "")
{
    Containers::CNamedAttributes context;
    if (*situation != '\0')
        context.SetValue("ApplicativeContext", situation);
    Serialization::CXmlDataObject xml("GUI");
    ASSERT_TRUE(xml.Parse(text.c_str()));
    xml.SetContext(&context);
    EXPECT_TRUE(gui.DeSerializeFrom(xml));
}

TEST(AudioPluginSkinGUIState, WritesItsKeysInOrderWithPortableSkinPaths)
{
    CEditorHost host;
    const std::string factory = host.Write("data/Skins/Dark/dark.xml", kSkinText);
    const std::string user = host.Write("user/Skins/mine.xml", kSkinText);
    const std::string elsewhere = host.Write("other/far.xml", kSkinText);
    // A folder whose name is a token's text is a folder like any other.
    const std::string tokenNamed = host.Write("other/%USER_SKINS_PATH%/odd.xml", kSkinText);
    struct SCase
    {
        // Refers to the strings above, which must outlive the table.
        const std::string& path;
        std::string stored;
    };
    const SCase cases[] = {
        {factory, "%FACTORY_SKINS_PATH%/Dark/dark.xml"},
        {user, "%USER_SKINS_PATH%/mine.xml"},
        {elsewhere, elsewhere},
        {tokenNamed, tokenNamed},
    };
    host.gui->SetConnections(&host.connections);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.stored);
        host.gui->SetSkinFile(c.path.c_str());
        const std::string text = WriteGUI(*host.gui);
        // Each search starts where the last key was found, so a key written before its predecessor
        // is not found. With "skinZoom" ahead of "skinFile", the search for "skinZoom" would run
        // off the end and fail.
        std::size_t at = 0;
        for (const char* key : {"version=\"1\"", "useDefault=\"0\"", "skinFile=\"", "skinZoom=\"",
                                "changedSincePresetLoaded=\"", "<skin"})
        {
            const std::size_t found = text.find(key, at);
            ASSERT_NE(found, std::string::npos) << key << " in " << text;
            at = found;
        }
        // The key and both quotes are part of the search, so the whole value must match; an
        // absolute path that merely ends in "/mine.xml" would not pass.
        EXPECT_NE(text.find("skinFile=\"" + c.stored + "\""), std::string::npos) << text;

        // Found again where the reading machine keeps its skins.
        CEditorHost reader;
        // The reader is a separate host, pointed at the first one's folders before it reads.
        // "%USER_SKINS_PATH%/mine.xml" must therefore expand to the very file the first host
        // wrote, while the path outside both folders comes back unchanged.
        reader.paths.userSkins = (host.folder / "user" / "Skins").string();
        reader.paths.skins = host.paths.skins;
        reader.gui->SetConnections(&reader.connections);
        ReadGUI(*reader.gui, text);
        EXPECT_FALSE(reader.gui->IsUsingGlobalSkin());
        EXPECT_STREQ(reader.gui->GetSkinFilePath(), c.path.c_str());
    }
}

// Before an editor opens, a plug-in holds its GUI state without the GUI object (the bundle's
// processing half has none): what it writes and keeps must be what the object writes.
TEST(AudioPluginSkinGUIState, WithoutTheObjectTheStateIsWrittenAndKeptAsTheObjectWritesIt)
{
    CEditorHost host;
    const std::string user = host.Write("user/Skins/mine.xml", kSkinText);
    host.gui->SetConnections(&host.connections);
    // The factory yields null, so this GUI has to answer from the state it holds and never from an
    // object.
    CDeferredPluginGUI unopened([]() -> IPluginGUI* { return nullptr; });
    for (const char* situation : {"", "Preset"})
        EXPECT_EQ(WriteGUI(unopened, situation), WriteGUI(*host.gui, situation)) << "'" << situation << "'";

    // A changed state read while no object exists is written back as it was read, and an object
    // made later reads the same state from it.
    host.gui->SetSkinFile(user.c_str());
    // The text names no skinFile although useDefault is 0, so the file set just before stays. The
    // state then holds both a file and a zoom of 1.5, neither of them a default.
    ReadGUI(*host.gui, "<GUI version=\"1\" useDefault=\"0\" skinZoom=\"1.5\"/>");
    const std::string changed = WriteGUI(*host.gui);
    ASSERT_NE(changed.find("skinZoom=\"1.5\""), std::string::npos) << changed;
    ReadGUI(unopened, changed);
    EXPECT_EQ(WriteGUI(unopened), changed);
    // The state was read as a project's but is written as a preset's here, so what a preset leaves
    // out, such as the zoom, has to be dropped on writing.
    EXPECT_EQ(WriteGUI(unopened, "Preset"), WriteGUI(*host.gui, "Preset"));
    CEditorHost reader;
    reader.paths.userSkins = host.paths.userSkins;
    reader.gui->SetConnections(&reader.connections);
    ReadGUI(*reader.gui, WriteGUI(unopened));
    EXPECT_STREQ(reader.gui->GetSkinFilePath(), user.c_str());
    EXPECT_EQ(reader.gui->GetSkinZoom(), 1.5);

    // The modified flag of a state without a version (or of version 0) is not read by the object,
    // so a kept state must not carry it on either.
    for (const char* text : {"<GUI version=\"1\" useDefault=\"1\" changedSincePresetLoaded=\"1\"/>",
                             "<GUI useDefault=\"1\" changedSincePresetLoaded=\"1\"/>",
                             "<GUI version=\"0\" useDefault=\"1\" changedSincePresetLoaded=\"1\"/>"})
    {
        SCOPED_TRACE(text);
        CEditorHost direct;
        direct.gui->SetConnections(&direct.connections);
        ReadGUI(*direct.gui, text);
        CDeferredPluginGUI kept([]() -> IPluginGUI* { return nullptr; });
        ReadGUI(kept, text);
        CEditorHost throughKept;
        throughKept.gui->SetConnections(&throughKept.connections);
        ReadGUI(*throughKept.gui, WriteGUI(kept));
        EXPECT_EQ(WriteGUI(*throughKept.gui), WriteGUI(*direct.gui));
    }
}

TEST(AudioPluginSkinGUIState, FollowingTheGlobalSkinStoresNoFileAndAPresetNoZoom)
{
    CEditorHost host;
    host.gui->SetConnections(&host.connections);
    const std::string project = WriteGUI(*host.gui);
    EXPECT_NE(project.find("useDefault=\"1\""), std::string::npos);
    // Searched without "=", so the key may not appear even with an empty value.
    EXPECT_EQ(project.find("skinFile"), std::string::npos);
    EXPECT_NE(project.find("skinZoom"), std::string::npos);
    EXPECT_EQ(WriteGUI(*host.gui, "Preset").find("skinZoom"), std::string::npos);

    // A preset neither carries nor changes the zoom.
    ReadGUI(*host.gui, "<GUI version=\"1\" useDefault=\"1\" skinZoom=\"1.5\"/>", "Preset");
    EXPECT_EQ(host.gui->GetSkinZoom(), 1.0);
    // The same text without the preset context does change the zoom, which shows that the context,
    // not the text, held it back above.
    ReadGUI(*host.gui, "<GUI version=\"1\" useDefault=\"1\" skinZoom=\"1.5\"/>");
    EXPECT_EQ(host.gui->GetSkinZoom(), 1.5);
}

TEST(AudioPluginSkinGUIState, StoredZoomStaysWithinTheRangeOfTheZoomValue)
{
    // Pairs of stored and expected zoom. Values outside 0.7 to 2.0 go to the nearer end, so 0.01
    // gives 0.7 and infinity gives 2.0. NaN has no nearer end and compares false with both limits,
    // so it needs a case of its own and gives 1.0.
    const std::pair<double, double> cases[] = {
        {1.25, 1.25}, {0.7, 0.7}, {2.0, 2.0}, {0.01, 0.7}, {-3.0, 0.7}, {1e300, 2.0},
        {std::numeric_limits<double>::infinity(), 2.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const auto& [stored, read] : cases)
    {
        SCOPED_TRACE(stored);
        CEditorHost host;
        // Takes the doubles directly, so infinity and NaN need no text form. The editor has no
        // connections here; reading a state does not depend on them.
        Serialization::CMemDataObject state;
        ASSERT_TRUE(state.WriteInt("version", 1));
        ASSERT_TRUE(state.WriteBool("useDefault", true));
        ASSERT_TRUE(state.WriteDouble("skinZoom", stored));
        EXPECT_TRUE(host.gui->DeSerializeFrom(state));
        EXPECT_EQ(host.gui->GetSkinZoom(), read);
    }
}

TEST(AudioPluginSkinGUIState, RestoringTheSameSkinAndZoomDoesNotReload)
{
    CEditorHost host;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    ASSERT_TRUE(gui.Open(host.HostView()));
    const std::string state = WriteGUI(gui);
    const int loads = gui.GetSkinLoadCount();
    ReadGUI(gui, state);
    // A reload is posted, not done inside the read. Without running the loop the count would be
    // unchanged even if one had been asked for.
    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads);

    // Another zoom does.
    ReadGUI(gui, "<GUI version=\"1\" useDefault=\"1\" skinZoom=\"1.5\"/>");
    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1);
}

TEST(AudioPluginSkinGUIState, VersionZeroLeavesTheChangedFlag)
{
    CEditorHost host;
    host.gui->SetConnections(&host.connections);
    host.gui->SetSkinFile(host.Write("user/Skins/other.xml", kSkinText).c_str());
    // The flag must be set beforehand, or the next check could not tell a flag left alone from one
    // that was read.
    ASSERT_TRUE(host.gui->IsChangedSincePresetLoaded());
    ReadGUI(*host.gui, "<GUI useDefault=\"1\" changedSincePresetLoaded=\"0\"/>");
    EXPECT_TRUE(host.gui->IsChangedSincePresetLoaded());
    // The same state with version 1 is the counterpart: now the stored 0 is read and clears the
    // flag.
    ReadGUI(*host.gui, "<GUI version=\"1\" useDefault=\"1\" changedSincePresetLoaded=\"0\"/>");
    EXPECT_FALSE(host.gui->IsChangedSincePresetLoaded());
}

} // namespace
} // namespace Velmor::Audio::Plugin::Testing
