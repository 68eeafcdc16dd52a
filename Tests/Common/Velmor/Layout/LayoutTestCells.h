#pragma once

#include "Velmor/Layout/CLayoutCell.h"

namespace Velmor::Layout::Testing
{

/** A leaf with a natural size, measured again whenever its size was changed from outside (as
    the cells that carry widgets do). */
class CNaturalCell : public CLayoutCell
{
public:
    explicit CNaturalCell(Core::C2DSize natural) : mNatural(natural) {}
    CNaturalCell(int width, int height) : mNatural(width, height) {}

    void UpdateSize() override
    {
        if (!IsSizeDirty())
            return;
        SetSize(mNatural);
        ClearSizeDirty();
    }
    void SetNatural(Core::C2DSize natural)
    {
        mNatural = natural;
        Update();
    }

private:
    Core::C2DSize mNatural;
};

} // namespace Velmor::Layout::Testing
