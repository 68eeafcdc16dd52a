#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Views/Controls/ControlTypes.h"

#include <memory>

namespace Velmor::GUI
{
class CLightWidget;
}

namespace Velmor::GUI
{
class CWindow;
}

namespace Velmor::DataModel::Controls
{
class IParamControl;
}

namespace Velmor::DataModel::GUIWidgets
{

class CGUISysParamFineEditDialog;

/** The fine-edit panel a control opened last: opening another deletes it first, and the
    control's teardown deletes the last one. A closed panel stays until then. [main thread] */
class CFineEditDialogOwner
{
public:
    CFineEditDialogOwner();
    ~CFineEditDialogOwner();
    CFineEditDialogOwner(const CFineEditDialogOwner&) = delete;
    CFineEditDialogOwner& operator=(const CFineEditDialogOwner&) = delete;

    /** A new panel on the control, its top-left at the point of the widget (the widget's own
        coordinates) on the screen. False when the widget lies in no host window. */
    bool Open(GUI::CLightWidget& widget, Controls::IParamControl& control, Core::C2DPoint at);
    CGUISysParamFineEditDialog* GetDialog() const { return mDialog.get(); }

private:
    std::unique_ptr<CGUISysParamFineEditDialog> mDialog;
};

/** The fine-edit panel of a string, shown with its top-left at the point of the widget on the
    screen; null when the widget lies in no host window. The caller owns it. */
std::unique_ptr<GUI::CWindow> OpenStringFineEditDialog(GUI::CLightWidget& widget, Core::C2DPoint at,
                                                       Controls::IStringObject& string);

} // namespace Velmor::DataModel::GUIWidgets
