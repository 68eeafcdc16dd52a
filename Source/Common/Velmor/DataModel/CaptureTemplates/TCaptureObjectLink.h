#pragma once

#include "Velmor/DataModel/CaptureTemplates/TBaseCaptureObjectLink.h"

namespace Velmor::DataModel
{

/** A link between two objects of the same kind: the destination receives the source's value
    unchanged (curves, surfaces and properties keep their own copy of it). */
template <class TFrom, class TTo>
class TCaptureObjectLink : public TBaseCaptureObjectLink<TFrom, TTo>
{
public:
    using TBaseCaptureObjectLink<TFrom, TTo>::TBaseCaptureObjectLink;

protected:
    void Update() override
    {
        TFrom* source = this->GetSource();
        TTo* destination = this->GetDestination();
        if (source != nullptr && destination != nullptr)
            destination->SetValue(source->GetValue());
    }
};

} // namespace Velmor::DataModel
