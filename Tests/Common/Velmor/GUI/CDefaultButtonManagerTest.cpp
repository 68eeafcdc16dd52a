/*
 * Checks which button a dialog manager treats as the default. Registered buttons report focus
 * changes through their event, and the manager answers by switching the old default off and the
 * new one on. The buttons log those calls, so the tests can compare both the choice and the order
 * of the switches.
 */
#include "Velmor/GUI/CDefaultButtonManager.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/IButton.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::GUI
{
namespace
{

/** Writes "name+" / "name-" for each SetDefault it is told. */
class CLoggingButton : public CWidget, public IButton
{
public:
    CLoggingButton(std::string name, std::string& log) : mName(std::move(name)), mLog(log) {}
    void SetDefault(bool isDefault) override { mLog += mName + (isDefault ? "+ " : "- "); }
    void Click() override {}
    void ChangeFocus() { GetFocusChangedEvent().Notify(); }

private:
    std::string mName;
    // A reference, so the log has to be declared before the buttons that write to it.
    std::string& mLog;
};

TEST(DefaultButtonManagerTest, FocusAndExplicitChoicesMoveTheDefault)
{
    std::string log;
    CLoggingButton ok("ok", log), cancel("cancel", log), stray("stray", log);
    CDefaultButtonManager manager;
    manager.AddButton(ok);
    manager.AddButton(cancel);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);

    ok.ChangeFocus(); // gained
    ok.ChangeFocus(); // lost to a text field: ok stays the default, told again
    cancel.ChangeFocus();
    // The first event adds "ok+", the second "ok- ok+", and the third "ok- cancel+".
    EXPECT_EQ(log, "ok+ ok- ok+ ok- cancel+ ");
    EXPECT_EQ(manager.GetDefaultButton(), &cancel);

    log.clear();
    manager.SetDefaultButton(&cancel);
    EXPECT_EQ(log, "cancel- cancel+ ") << "the same button is switched off and on";

    log.clear();
    manager.SetDefaultButton(&stray);
    // This event is heard only because SetDefaultButton registered the button; it adds the final
    // "stray- stray+".
    stray.ChangeFocus();
    EXPECT_EQ(log, "cancel- stray+ stray- stray+ ") << "an unregistered button is registered first";

    log.clear();
    manager.SetDefaultButton(nullptr);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    EXPECT_EQ(log, "") << "forgetting tells no button";
}

TEST(DefaultButtonManagerTest, TwoRegistrationsListenTwiceAndRemoveAllStopsListening)
{
    std::string log;
    CLoggingButton ok("ok", log);
    {
        CDefaultButtonManager manager;
        manager.AddButton(ok);
        manager.AddButton(ok);
        ok.ChangeFocus();
        // One event reaches the manager twice: the first call gives "ok+", the second "ok- ok+".
        EXPECT_EQ(log, "ok+ ok- ok+ ");
        manager.RemoveAll();
        EXPECT_EQ(manager.GetDefaultButton(), nullptr) << "a default kept would outlive its button";
        log.clear();
        ok.ChangeFocus();
        EXPECT_EQ(log, "");
        // Registered again so that the destructor, not RemoveAll, has something to undo.
        manager.AddButton(ok);
    }
    // The manager's end unregistered the button: a later focus change reaches no freed command.
    ok.ChangeFocus();
    EXPECT_EQ(log, "");
}

} // namespace
} // namespace Velmor::GUI
