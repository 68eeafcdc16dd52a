#pragma once

#include "Velmor/Core/Ownership/THolder.h"
#include "Velmor/Views/Controls/CParamTextViewer.h"
#include "Velmor/Views/Controls/CStringViewer.h"
#include "Velmor/Views/LightWidgets/CTooltip.h"

namespace Velmor::GUI::Widgets
{

/** A tooltip showing a parameter's text as it is when the tooltip shows; the text's format is set
    on the viewer's converter. The parameter may be connected later, or never (then the tooltip
    shows nothing). Never writes. [main thread] */
class CSysParamTooltip : public Core::THolder<DataModel::Controls::CParamTextViewer>, public CTooltipBase
{
public:
    explicit CSysParamTooltip(DataModel::Controls::IConstParamObject* param = nullptr)
        : Core::THolder<DataModel::Controls::CParamTextViewer>(param), CTooltipBase(mHeld)
    {
    }
    DataModel::Controls::CParamTextViewer& GetViewer() { return mHeld; }
};

/** A tooltip showing a string as it is when the tooltip shows. Never writes. [main thread] */
class CSysStringTooltip : public Core::THolder<DataModel::Controls::CStringViewer>, public CTooltipBase
{
public:
    explicit CSysStringTooltip(DataModel::Controls::IConstStringObject* string = nullptr)
        : Core::THolder<DataModel::Controls::CStringViewer>(string), CTooltipBase(mHeld)
    {
    }
    DataModel::Controls::CStringViewer& GetViewer() { return mHeld; }
};

} // namespace Velmor::GUI::Widgets
