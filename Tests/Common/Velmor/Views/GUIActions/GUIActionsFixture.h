#pragma once

#include "Common/Velmor/AppEngine/ModelFileFixture.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/GUIActions/GUIActions.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/System/Clipboard/CClipboard.h"

#include <string>
#include <vector>

namespace Velmor::AppEngine::GUIActions::Testing
{

/** Answers file dialogs from a script and keeps what each was asked. */
class CScriptedChooser final : public GUI::Dialogs::IFileChooser
{
public:
    CScriptedChooser() { GUI::Dialogs::SetFileChooser(this); }
    ~CScriptedChooser() override { GUI::Dialogs::SetFileChooser(nullptr); }
    bool Choose(GUI::BackendWindow, const GUI::Dialogs::SFileRequest& request, std::string& path) override
    {
        asked.push_back(request);
        path = answer;
        return !cancel;
    }
    std::vector<GUI::Dialogs::SFileRequest> asked;
    std::string answer;
    bool cancel = false;
};

/** A model built from text with the GUI actions registered; their boxes go to a headless
    display, whose boxes answer as scripted (as closed without a script). */
class CGUIActionTest : public AppEngine::Testing::CModelFileTest
{
protected:
    CGUIActionTest()
    {
        RegisterGUIActions(factory, [this]() -> GUI::IGUIBackend* { return &backend; });
        System::CClipboard::GetInstance().Clear();
    }
    ~CGUIActionTest() override { model.Clear(); }

public:
    // Public so that the cases of a table reach them through the fixture.
    using AppEngine::Testing::CModelFileTest::Find;
    void Run(const char* id)
    {
        auto* action = Find<DataModel::Objects::IConstAction>(id);
        ASSERT_NE(action, nullptr) << id;
        action->Execute();
    }
    /** "title: text" of every box shown, joined by " | ". */
    std::string Boxes() const
    {
        std::string text;
        for (const auto& box : backend.GetShownMessageBoxes())
            text += (text.empty() ? "" : " | ") + box.title + ": " + box.text;
        return text;
    }
    double Value(const char* id) { return Find<DataModel::ICaptureParam>(id)->GetValue(); }
    std::string Text(const char* id) { return Find<DataModel::ICaptureString>(id)->GetValue(); }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    CScriptedChooser chooser;
};

} // namespace Velmor::AppEngine::GUIActions::Testing
