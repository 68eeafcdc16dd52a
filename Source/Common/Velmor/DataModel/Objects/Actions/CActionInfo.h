#pragma once

#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Actions/IActionInfo.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"

namespace Velmor::DataModel::Objects
{

/** The description of an action: name, comment and an icon it only keeps (a borrowed icon must
    outlive the info). No metadata. */
class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
    CActionInfo(const char* name = nullptr, const char* comment = nullptr, const Graphics::I2DGraphics* icon = nullptr,
                bool iconOwned = false);
    CActionInfo(const CActionInfo&) = delete;
    CActionInfo& operator=(const CActionInfo&) = delete;

    const Graphics::I2DGraphics* GetIcon() const override { return mIcon.Get(); }
    void SetIcon(const Graphics::I2DGraphics* icon, bool owned) override { mIcon.Set(icon, owned); }

private:
    Core::TOwnership<const Graphics::I2DGraphics> mIcon;
};

} // namespace Velmor::DataModel::Objects
