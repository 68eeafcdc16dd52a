#include "Velmor/DataModel/GUIWidgets/CFineEditDialogOwner.h"

namespace Velmor::DataModel::GUIWidgets
{

// The panel itself is still to come: until then nothing opens.
class CGUISysParamFineEditDialog
{
};

CFineEditDialogOwner::CFineEditDialogOwner() = default;
CFineEditDialogOwner::~CFineEditDialogOwner() = default;

bool CFineEditDialogOwner::Open(GUI::CLightWidget&, Controls::IParamControl&, Core::C2DPoint)
{
    return false;
}

} // namespace Velmor::DataModel::GUIWidgets
