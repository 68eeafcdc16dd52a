#pragma once

#include "Velmor/GUI/CInputTargets.h"

#include <memory>

namespace Velmor::Core
{
class ICommand;
}
namespace Velmor::DataModel::Objects
{
class IConstAction;
}

namespace Velmor::AppEngine
{

/** The mouse target of a skin's root: a right click (or a left click with Ctrl down) on the skin
    where no widget takes it runs the skin's own right-click action, else the default one its
    owner sets (an editor's main menu), else nothing. Everything else goes on to the light widget's
    own target. [main thread] */
class CSkinWidgetMouseTarget final : public GUI::CMouseTarget
{
public:
    // Out of line: the owned action's type is complete only there.
    explicit CSkinWidgetMouseTarget(GUI::IMouseTarget* next = nullptr);
    ~CSkinWidgetMouseTarget() override;
    CSkinWidgetMouseTarget(const CSkinWidgetMouseTarget&) = delete;
    CSkinWidgetMouseTarget& operator=(const CSkinWidgetMouseTarget&) = delete;

    /** The skin's action (null: none); an owned one is deleted when replaced by another. */
    void SetAction(const DataModel::Objects::IConstAction* action, bool owned);
    const DataModel::Objects::IConstAction* GetAction() const { return mAction; }
    /** Not owned; null: none. */
    void SetDefaultAction(Core::ICommand* action) { mDefault = action; }
    Core::ICommand* GetDefaultAction() const { return mDefault; }
    /** What a right click runs now (null: nothing). */
    Core::ICommand* GetEffectiveAction() const;

    void OnLeftClick(GUI::IMouseEvent& event) override;
    void OnRightClick(GUI::IMouseEvent& event) override;

private:
    void Run();

    const DataModel::Objects::IConstAction* mAction = nullptr;
    std::unique_ptr<const DataModel::Objects::IConstAction> mOwned;
    Core::ICommand* mDefault = nullptr;
};

} // namespace Velmor::AppEngine
