/*
 * Builds the image knob by giving the shared knob shape a film-strip drawer, then sets that
 * drawer's images count to two.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"

namespace Velmor::DataModel::GUIWidgets
{

CGUIImageParamKnob::CGUIImageParamKnob(Controls::IParamObject* param)
    : TParamKnobWidget(param, [](Controls::CParamControl& control, CPushableWidgetState& state) {
          return CParamKnobGraphics(control, state);
      })
{
    mGraphics.SetImagesCount(2);
}

} // namespace Velmor::DataModel::GUIWidgets
