#pragma once

#include "Velmor/Views/Dialogs/CFileDialog.h"

#include <memory>

namespace Velmor::GUI::Dialogs
{

/** The file and folder chooser of the dialogs where the display has none of its own (X11): a
    modal window of ours with the folder, the request's places, a list of the folder's parent
    ("..") and its subfolders and files, a name field, OK and Cancel, on any backend. Up and Down
    move in the list, Enter opens a folder or answers, Backspace with an empty name goes up,
    Escape and the close box cancel; a click on a place or on ".." opens it, a click on a row
    selects it and a second click on the same row within half a second opens it (a file
    answers). Transient for the top-level window holding the parent, centred on it. ChooseAsync
    shows it and returns (one at a time; another answers cancelled). */
class CFileChooserWindow final : public IFileChooser
{
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 420;

    explicit CFileChooserWindow(const CGUIContext& context);
    ~CFileChooserWindow() override;
    bool Choose(BackendWindow parent, const SFileRequest& request, std::string& path) override;
    void ChooseAsync(BackendWindow parent, const SFileRequest& request, FChosen onChosen) override;
    void Forget(BackendWindow parent) override;
    bool IsOpen() const { return mSession != nullptr; }

private:
    class CChooserSession;

    IGUIBackend& mBackend;
    std::unique_ptr<CChooserSession> mSession;
    BackendWindow mParent = 0;
    std::shared_ptr<char> mLifeToken = std::make_shared<char>(0);
};

} // namespace Velmor::GUI::Dialogs
