#pragma once

#include "Velmor/Audio/DSP/FilterInfo/FilterDescriptions.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"

namespace PluginsFilters::Detail
{

/** What the core describes of itself: its parameters, private outputs and curves, built once and
    shared by every instance, and its busses for n channels (main and side chain). */
const Velmor::Audio::DSP::CParamInfos& ParamsTable();
const Velmor::Audio::DSP::CParamInfos& PrivateOutputsTable();
const Velmor::Audio::DSP::CCurveInfos& CurvesTable();
Velmor::Audio::DSP::CProcessInfo MakeCoreProcessInfo(int n);

} // namespace PluginsFilters::Detail
