#pragma once

#include "Platform/X11/CX11Backend.h"
#include "Velmor/GUI/Dialogs/CFileDialog.h"

namespace Velmor::Platform::X11
{

/** The file and folder chooser of the dialogs on X11: a modal window of ours with the folder, a
    list of its subfolders and files, a name field, OK and Cancel. Up and Down move in the list,
    Enter opens a folder or answers, Backspace with an empty name goes up, Escape and the close
    box cancel; a click selects, a second click on the same row opens. */
class CX11FileChooser final : public GUI::Dialogs::IFileChooser
{
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 420;

    explicit CX11FileChooser(CX11Backend& backend) : mBackend(backend) {}
    bool Choose(GUI::Private::BackendWindow parent, const GUI::Dialogs::SFileRequest& request, std::string& path) override;

private:
    CX11Backend& mBackend;
};

} // namespace Velmor::Platform::X11
