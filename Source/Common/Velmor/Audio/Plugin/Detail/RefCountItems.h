#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Ownership/MTRefCountItem.h"
#include "Velmor/Core/Ownership/OwnedPtr.h"

namespace Velmor::Audio::Plugin::Detail
{

/** The immutable items that carry one input value each: one form for copies the factory made,
    one for values handed over by the caller. */
template <class T>
struct TRefCountItems;

template <>
struct TRefCountItems<const char*>
{
    using CopyItem = Core::MTRefCountItem<const char*, Core::CCharString>;
    using AdoptItem = CopyItem;

    static Core::IRefCountItem<const char*>* MakeCopy(const char* value) { return new CopyItem(value); }
    /** Takes over a new[] text; null gives the empty text. */
    static Core::IRefCountItem<const char*>* MakeAdopted(char* value) { return new AdoptItem(value, true); }
};

template <class I>
struct TRefCountItems<const I&>
{
    using CopyItem = Core::MTRefCountItem<const I&, Core::OwnedPtr<I>>;
    using AdoptItem = Core::MTRefCountItem<const I&, Core::OwnedPtr<const I>>;

    static Core::IRefCountItem<const I&>* MakeCopy(I* clone) { return new CopyItem(clone); }
    static Core::IRefCountItem<const I&>* MakeAdopted(const I* value) { return new AdoptItem(value); }
};

} // namespace Velmor::Audio::Plugin::Detail
