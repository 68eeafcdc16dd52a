#pragma once

#include "Velmor/DataModel/Objects/IConstProductInfo.h"

namespace Velmor::Audio::DSP
{

/** A processor's product description with its category (FilterCategories.h). Texts are never
    null. */
class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo
{
public:
    virtual int GetCategory() const = 0;
};

} // namespace Velmor::Audio::DSP
