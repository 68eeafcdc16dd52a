/*
 * Connects the base parameter viewer to a constant parameter object, so a meter can be attached
 * and released through TIConnect; both calls simply forward to the base.
 */
#pragma once

#include "Velmor/Core/TIConnect.h"
#include "Velmor/Views/Controls/CBaseParamViewer.h"

namespace Velmor::DataModel::Controls
{

/** The read-only viewer of meters. */
class CParamViewer : public CBaseParamViewer, public virtual Core::TIConnect<IConstParamObject*>
{
public:
    explicit CParamViewer(IConstParamObject* object = nullptr) : CBaseParamViewer(object) {}

    void Connect(IConstParamObject* object) override { CBaseParamViewer::Connect(object); }
    void Disconnect() override { CBaseParamViewer::Disconnect(); }
};

} // namespace Velmor::DataModel::Controls
