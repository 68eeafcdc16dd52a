#pragma once

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProperties.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/DataModel/ObjectKinds.h"

namespace Velmor::Audio::DSP
{

/** Where a processor keeps each kind of object it takes and reports (strings, curves, surfaces,
    custom properties), so that code over the kinds reaches the processor's named lists by kind:
    its input and output infos, output values and output dirty flags, the items of a property
    set and the kind's place in it. */
template <class TKind>
struct TFilterObjects;

#define VELMOR_FILTER_OBJECTS(Kind, Word, SetWord)                                                                     \
    template <>                                                                                                        \
    struct TFilterObjects<DataModel::Kind>                                                                             \
    {                                                                                                                  \
        static constexpr int Index = static_cast<int>(EFilterPropertyKind::SetWord);                                   \
        static const auto& InputInfos(const IFilter& filter) { return filter.GetInput##Word##Info(); }                 \
        static const auto& OutputInfos(const IFilter& filter) { return filter.GetOutput##Word##Info(); }               \
        static const auto& OutputValues(const IFilter& filter) { return filter.GetOutput##Word##Values(); }            \
        static auto& OutputDirtyFlags(IFilter& filter) { return filter.GetOutput##Word##DirtyFlags(); }                \
        template <class TSet>                                                                                          \
        static auto& Items(TSet& set)                                                                                  \
        {                                                                                                              \
            return set.Get##SetWord();                                                                                 \
        }                                                                                                              \
    };
VELMOR_FILTER_OBJECTS(CStringKind, Strings, Strings)
VELMOR_FILTER_OBJECTS(CCurveKind, Curves, Curves)
VELMOR_FILTER_OBJECTS(CSurfaceKind, Surfaces, Surfaces)
VELMOR_FILTER_OBJECTS(CCustomPropertyKind, Properties, CustomProperties)
#undef VELMOR_FILTER_OBJECTS

} // namespace Velmor::Audio::DSP
