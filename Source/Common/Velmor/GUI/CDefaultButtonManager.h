#pragma once

#include "Velmor/Core/Commands/ICommand.h"

#include <memory>
#include <vector>

namespace Velmor::GUI
{

class IButton;

/** The push buttons of one window and which of them is the default: the one chosen last, or the
    one whose focus changed last. Buttons must outlive their registration (RemoveAll or the
    manager's end). [main thread] only. */
class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    virtual ~CDefaultButtonManager();
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;

    /** Registers the button's focus changes; a second registration adds a second listener. */
    void AddButton(IButton& button);
    /** Null forgets the default without telling any button; an unregistered button is added. The
        old default is switched off first, also when it is the same button. */
    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return mDefaultButton; }
    /** Forgets every button, the default too. */
    void RemoveAll();

private:
    class CButtonFocusCommand final : public Core::ICommand
    {
    public:
        CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button) : mManager(manager), mButton(button) {}
        void Execute() override { mManager.SetDefaultButton(&mButton); }

    private:
        CDefaultButtonManager& mManager;
        IButton& mButton;
    };

    struct SEntry
    {
        IButton* button;
        std::unique_ptr<CButtonFocusCommand> command;
    };

    IButton* mDefaultButton = nullptr;
    std::vector<SEntry> mEntries;
};

} // namespace Velmor::GUI
