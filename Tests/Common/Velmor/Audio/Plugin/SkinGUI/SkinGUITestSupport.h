/*
 * Lets CAudioPluginSkinGUI be tested without a display, with folders, global settings and file
 * dialogs under the test's control. CEditorHost ties the parts together: it makes a fresh folder
 * tree, writes a default skin there, points the fake paths and settings at that skin, and puts the
 * addresses of both fakes in the connections. It then creates the editor object but neither hands
 * it the connections nor opens it, which is left to the test. CScriptedChooser stands apart from
 * the host and takes over file dialogs for as long as it exists.
 */
#pragma once

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/GUI/GUIBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin::Testing
{

// The array comes from new[], and whoever receives it has to release it with delete[]. The extra
// byte carries the terminator, so "abc" takes 4 bytes and an empty text still gives a valid
// one-byte array.
inline char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

/** Package and user folders of a test. */
class CFakePaths final : public IAudioPluginDataPath
{
public:
    // The getters hand out pointers into these strings, so a pointer holds only until its string
    // is changed or this object goes. A path left unset reads as "", not as null.
    std::string data, skins, userSkins, defaultSkin, manual;
    std::string about, legal, factoryPresets, userPresets, userData;

    const char* GetModelFilePath() const override { return ""; }
    const char* GetSharedModelFilePath() const override { return ""; }
    const char* GetGlobalModelFilePath() const override { return ""; }
    const char* GetManualFilePath() const override { return manual.c_str(); }
    const char* GetAboutFilePath() const override { return about.c_str(); }
    const char* GetDefaultSkinFilePath() const override { return defaultSkin.c_str(); }
    const char* GetDataFolderPath() const override { return data.c_str(); }
    const char* GetFactoryPresetsFolderPath() const override { return factoryPresets.c_str(); }
    const char* GetSkinsFolderPath() const override { return skins.c_str(); }
    const char* GetLegalFolderPath() const override { return legal.c_str(); }
    const char* GetGlobalPreferencesFilePath() const override { return ""; }
    const char* GetPreferencesFolderPath() const override { return ""; }
    const char* GetUserDataFolderPath() const override { return userData.c_str(); }
    const char* GetUserPresetsFolderPath() const override { return userPresets.c_str(); }
    const char* GetUserSkinsFolderPath() const override { return userSkins.c_str(); }
    const char* GetPackageIdentifier() const override { return "Test_Kordrax_Data"; }
};

/** The global settings' skin part. */
class CFakeSettings final : public IAudioPluginDefaultSettings
{
public:
    std::string skin, defaultSkin;
    int saves = 0;

    void Load() override {}
    void Save() override { ++saves; }
    // Null becomes an empty text, since assigning a null pointer to a std::string is undefined.
    void SetSkinFile(const char* path) override { skin = path != nullptr ? path : ""; }
    void SetInputCCSettings(const ISettings&) override {}
    void SetOutputCCSettings(const ISettings&) override {}
    void SetOutputRefreshRate(double) override {}
    void SetProgramChangeChannel(int) override {}
    // Each call makes a new copy, so a text fetched earlier keeps its value when SetSkinFile is
    // called afterwards.
    char* GetSkinFile() const override { return NewText(skin); }
    void GetInputCCSettings(ISettings&) const override {}
    void GetOutputCCSettings(ISettings&) const override {}
    double GetOutputRefreshRate() const override { return 50; }
    int GetProgramChangeChannel() const override { return 0; }
    char* GetDefaultSkinFile() const override { return NewText(defaultSkin); }
    void GetFactoryInputCCSettings(ISettings&) const override {}
    void GetFactoryOutputCCSettings(ISettings&) const override {}
    double GetDefaultOutputRefreshRate() const override { return 50; }
    // All four getters return the same provider, so a listener added through one of them also
    // hears what is raised through the others.
    Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return mEvent; }
    Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return mEvent; }
    Core::IEventProvider& GetSettingsChangedEvent() override { return mEvent; }
    Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return mEvent; }

private:
    Core::CEventProvider mEvent;
};

/** Answers file dialogs from a script: each entry a path, "" for cancel. */
class CScriptedChooser final : public GUI::Dialogs::IFileChooser
{
public:
    // The chooser is registered for the whole process and the destructor sets null instead of an
    // earlier one, so only one should exist at a time.
    CScriptedChooser() { GUI::Dialogs::SetFileChooser(this); }
    ~CScriptedChooser() override { GUI::Dialogs::SetFileChooser(nullptr); }
    bool Choose(GUI::BackendWindow, const GUI::Dialogs::SFileRequest& request, std::string& path) override
    {
        // Recorded before the answer is looked at, so cancelled dialogs are listed too.
        titles.push_back(request.title);
        // A script that has run out also cancels. With answers "a.xml" and "", the first call
        // returns true with "a.xml", the second removes the "" and returns false, and the third
        // finds nothing left and returns false. On cancel the path is left as it was.
        if (answers.empty() || answers.front().empty())
        {
            if (!answers.empty())
                answers.pop_front();
            return false;
        }
        path = answers.front();
        answers.pop_front();
        return true;
    }
    std::deque<std::string> answers;
    std::vector<std::string> titles;
};

inline const char* const kSkinText = "<SKIN width='120' height='80' background_color='#204060'>"
                                     "<PARAM id='level' max='10' persistent='true'/><ROW/></SKIN>";

/** A skin for any plug-in of up to four parameters: its name and parameter count, then a row
    per parameter with its number, its value as text and a box to type a value into. */
inline const char* const kGenericSkin =
    "<SKIN background_color='#23272e' font_face='DejaVu Sans' font_size='12' text_color='#c8ccd2'>"
    "<TEMPLATE id='ROW_OF' index='' label=''>"
    "<ROW spacing='8' v_align='center'>"
    "<TEXT value='$label$' width='24' height='18'/>"
    "<PARAM_TEXT param_id='dsp.input$index$' width='90' height='18' text_color='#ffb454'/>"
    "<PARAM_TEXT_EDIT_BOX param_id='dsp.input$index$' width='90' height='18'/>"
    "</ROW></TEMPLATE>"
    "<COLUMN margin='12' spacing='8'>"
    "<TEXT value='$PLUGIN_NAME$: $PLUGIN_INPUT_PARAMS_COUNT$ parameters' font_size='14' font_weight='bold'"
    " width='240' height='18' text_h_align='left'/>"
    "<ROW_OF index='0' label='1.'/><ROW_OF index='1' label='2.'/>"
    "<ROW_OF index='2' label='3.'/><ROW_OF index='3' label='4.'/>"
    "</COLUMN></SKIN>";

/** An editor on the headless backend: the test's thread is the main thread with its run loop;
    a host window to open it in; a skin, the folders and the global settings in a folder of the
    test's own. */
struct CEditorHost
{
    CEditorHost()
    {
        // Null outside a running test, so the host has to be created within a test or its fixture.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name make up the last part, as in "SuiteTest.Loads", so tests with
        // different names do not share files.
        folder = std::filesystem::temp_directory_path() / "velmor-skin-gui" /
                 (std::string(info->test_suite_name()) + "." + info->name());
        // Clears what an earlier run of the same test left behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "data" / "Skins");
        std::filesystem::create_directories(folder / "user" / "Skins");
        paths.data = (folder / "data").string();
        paths.skins = (folder / "data" / "Skins").string() + "/";
        paths.userSkins = (folder / "user" / "Skins").string() + "/";
        paths.defaultSkin = Write("data/Skins/default.xml", kSkinText);
        settings.defaultSkin = paths.defaultSkin;
        settings.skin = paths.defaultSkin;
        CGUIConnections::CFields& fields = connections.Edit();
        // The connections keep plain addresses of members of this host, so they are good only
        // while the host exists and stays in place.
        fields.dataPath = &paths;
        fields.defaultSettings = &settings;
        GUI::SBackendWindowParams params;
        params.frame = {0, 0, 400, 300};
        hostWindow = backend.CreateWindow(params);
        gui = std::make_unique<CAudioPluginSkinGUI>(backend, &invoker, &timer);
        gui->GetSkinWidget().SetShowLoadingReport(false);
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // The window handle is a number carried in a pointer's type; it must not be dereferenced.
    void* HostView() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)); }
    /** The texts of the error boxes shown so far. */
    std::vector<std::string> ErrorTexts() const
    {
        // Boxes of another kind or title are left out, so an empty result does not mean that no
        // box was shown.
        std::vector<std::string> texts;
        for (const GUI::SBackendMessageBox& box : backend.GetShownMessageBoxes())
            if (box.kind == 2 && box.title == "Error")
                texts.push_back(box.text);
        return texts;
    }

    std::filesystem::path folder;
    GUI::CGUIRunLoop loop;
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    CFakePaths paths;
    CFakeSettings settings;
    CGUIConnections connections;
    GUI::BackendWindow hostWindow = 0;
    // Declared last and so destroyed first, while the backend, the invoker, the timer and the
    // connections it was given still exist.
    std::unique_ptr<CAudioPluginSkinGUI> gui;
};

} // namespace Velmor::Audio::Plugin::Testing
