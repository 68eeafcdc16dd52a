// The editor's "GUI" object of the plug-in state, from the memory form of any XML text: read into
// an editor with skins folders (so that the path tokens resolve), written, read into a second
// editor and written again without a change; the user zoom always within the range of
// "gui.zoom"; read again as a preset, the zoom is left as it was. Kept by a plug-in whose editor
// has not opened (the GUI object not yet made), the state is written back as it was read and
// reads into an editor as the text itself does.
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Support/MemDataComparison.h"
#include "Support/XmlInput.h"
#include "Velmor/Audio/Plugin/CDeferredPluginGUI.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <memory>

using namespace Velmor;

namespace
{

/** Skins folders that cannot exist, so that no input reaches a file. */
class CGUIStateFolders final : public Audio::Plugin::IAudioPluginDataPath
{
public:
    const char* GetModelFilePath() const override { return ""; }
    const char* GetSharedModelFilePath() const override { return ""; }
    const char* GetGlobalModelFilePath() const override { return ""; }
    const char* GetManualFilePath() const override { return ""; }
    const char* GetAboutFilePath() const override { return ""; }
    const char* GetDefaultSkinFilePath() const override { return "/nonexistent-velmor-fuzz/data/Skins/default.xml"; }
    const char* GetDataFolderPath() const override { return "/nonexistent-velmor-fuzz/data"; }
    const char* GetFactoryPresetsFolderPath() const override { return ""; }
    const char* GetSkinsFolderPath() const override { return "/nonexistent-velmor-fuzz/data/Skins/"; }
    const char* GetLegalFolderPath() const override { return ""; }
    const char* GetGlobalPreferencesFilePath() const override { return ""; }
    const char* GetPreferencesFolderPath() const override { return ""; }
    const char* GetUserDataFolderPath() const override { return ""; }
    const char* GetUserPresetsFolderPath() const override { return ""; }
    const char* GetUserSkinsFolderPath() const override { return "/nonexistent-velmor-fuzz/user/Skins/"; }
    const char* GetPackageIdentifier() const override { return "Fuzz_GUI_Data"; }
};

struct SGUIStateHost
{
    SGUIStateHost()
    {
        connections.Edit().dataPath = &folders;
        gui->SetConnections(&connections);
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    CGUIStateFolders folders;
    Audio::Plugin::CGUIConnections connections;
    std::unique_ptr<Audio::Plugin::CAudioPluginSkinGUI> gui = std::make_unique<Audio::Plugin::CAudioPluginSkinGUI>(backend);
};

void WriteGUIState(Audio::Plugin::CAudioPluginSkinGUI& gui, Serialization::CMemDataObject& stream)
{
    if (!gui.SerializeTo(stream))
        Fuzz::Fail("GUIState", "a state that read does not write");
    int version = 0;
    if (!stream.ReadInt("version", version) || version != 1)
        Fuzz::Fail("GUIState", "the written state is not version 1");
}

void ExpectZoomInRange(const Audio::Plugin::CAudioPluginSkinGUI& gui)
{
    const double zoom = gui.GetSkinZoom();
    if (!(zoom >= Audio::Plugin::CAudioPluginSkinGUI::kMinSkinZoom &&
          zoom <= Audio::Plugin::CAudioPluginSkinGUI::kMaxSkinZoom))
        Fuzz::Fail("GUIState", "the user zoom left the range of gui.zoom");
}

} // namespace

VELMOR_FUZZ_TARGET(GUIState)
{
    Fuzz::CByteReader reader(data, size);
    Serialization::CMemDataObject input;
    if (!Fuzz::ReadMemDataInput(reader, input))
        return 0;

    Serialization::CMemDataObject stored;
    {
        SGUIStateHost host;
        (void)host.gui->DeSerializeFrom(input);
        ExpectZoomInRange(*host.gui);
        WriteGUIState(*host.gui, stored);
    }
    Serialization::CMemDataObject again;
    {
        SGUIStateHost host;
        (void)host.gui->DeSerializeFrom(stored);
        ExpectZoomInRange(*host.gui);
        WriteGUIState(*host.gui, again);

        // A preset carries no zoom and changes none.
        Containers::CNamedAttributes preset;
        preset.SetValue("ApplicativeContext", "Preset");
        Serialization::CMemDataObject asPreset(&preset);
        (void)input.CopyTo(asPreset);
        const double zoom = host.gui->GetSkinZoom();
        (void)host.gui->DeSerializeFrom(asPreset);
        if (host.gui->GetSkinZoom() != zoom)
            Fuzz::Fail("GUIState", "a preset changed the user zoom");
    }
    Fuzz::ExpectSameData("GUIState", stored, again, "read back:");

    Audio::Plugin::CDeferredPluginGUI unopened([]() -> Audio::Plugin::IPluginGUI* { return nullptr; });
    (void)unopened.DeSerializeFrom(input);
    Serialization::CMemDataObject kept;
    if (!unopened.SerializeTo(kept))
        Fuzz::Fail("GUIState", "a kept state does not write");
    Audio::Plugin::CDeferredPluginGUI keptAgain([]() -> Audio::Plugin::IPluginGUI* { return nullptr; });
    (void)keptAgain.DeSerializeFrom(kept);
    Serialization::CMemDataObject keptTwice;
    (void)keptAgain.SerializeTo(keptTwice);
    Fuzz::ExpectSameData("GUIState", kept, keptTwice, "kept twice:");
    Serialization::CMemDataObject fromKept;
    {
        SGUIStateHost host;
        (void)host.gui->DeSerializeFrom(kept);
        WriteGUIState(*host.gui, fromKept);
    }
    Fuzz::ExpectSameData("GUIState", stored, fromKept, "read through the kept state:");
    return 0;
}
