#pragma once

#include "Velmor/Audio/DSP/FilterInfo/FilterDescriptions.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"

namespace PluginsFilters::Detail
{

/** What the core describes of itself, built once and shared by every instance: its parameters,
    private outputs and curves, and its busses for n channels (main and side chain), one table for
    each n, kept for the process's life. */
const Velmor::Audio::DSP::CParamInfos& ParamsTable();
const Velmor::Audio::DSP::CParamInfos& PrivateOutputsTable();
const Velmor::Audio::DSP::CCurveInfos& CurvesTable();
const Velmor::Audio::DSP::CProcessInfo& CoreProcessInfo(int n);

} // namespace PluginsFilters::Detail
