#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"

namespace Velmor::Audio::Plugin
{

/** The setting of an input parameter: automation on by default. */
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
    CInputMIDICCSetting() noexcept : CMIDICCSetting(true) {}
    CInputMIDICCSetting(const CInputMIDICCSetting& other) noexcept = default;
    CInputMIDICCSetting& operator=(const CInputMIDICCSetting& other) noexcept = default;
    ~CInputMIDICCSetting() override = default;
};

} // namespace Velmor::Audio::Plugin
