#pragma once

#include "Velmor/Core/TIConnect.h"
#include "Velmor/Views/Controls/CBaseParamTextViewer.h"

namespace Velmor::DataModel::Controls
{

/** The read-only parameter text of text widgets, tooltips, drop-down lists and rulers. */
class CParamTextViewer : public CBaseParamTextViewer, public virtual Core::TIConnect<IConstParamObject*>
{
public:
    explicit CParamTextViewer(IConstParamObject* object = nullptr) : CBaseParamTextViewer(object) {}

    void Connect(IConstParamObject* object) override { CBaseParamTextViewer::Connect(object); }
    void Disconnect() override { CBaseParamTextViewer::Disconnect(); }
};

} // namespace Velmor::DataModel::Controls
