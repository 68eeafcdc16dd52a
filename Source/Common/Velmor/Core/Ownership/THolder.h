#pragma once

namespace Velmor::Core
{

/** Listed as a class's first base, makes the held object exist before the bases that follow
    (which may be built over it) and outlive them. The index tells two holders of one type apart. */
template <class T, int Index = 0>
class THolder
{
public:
    template <class... Args>
    explicit THolder(Args&&... args) : mHeld(static_cast<Args&&>(args)...)
    {
    }
    THolder(const THolder&) = delete;
    THolder& operator=(const THolder&) = delete;
    virtual ~THolder() = default;

protected:
    T mHeld;
};

} // namespace Velmor::Core
