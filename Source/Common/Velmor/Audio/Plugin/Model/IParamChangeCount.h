#pragma once

#include <cstdint>

namespace Velmor::Audio::Plugin
{

/** What a parameter-adapter collection may offer beside its adapters: a count raised after every
    store of any adapter's value. A reader that saw the same count before its last full reading
    has nothing new to read. [any thread] */
class IParamChangeCount
{
public:
    virtual std::uint64_t GetParamChangeCount() const noexcept = 0;
    virtual ~IParamChangeCount() = default;
};

} // namespace Velmor::Audio::Plugin
