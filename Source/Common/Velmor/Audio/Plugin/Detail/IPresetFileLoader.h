#pragma once

namespace Velmor::Audio::Plugin::Detail
{

/** Where a listed preset file loads itself: the internals. */
class IPresetFileLoader
{
public:
    /** index: the file's global index, -1 when unknown. */
    virtual bool LoadPresetFileAt(const char* path, const char* context, int index) = 0;
    virtual ~IPresetFileLoader() = default;
};

} // namespace Velmor::Audio::Plugin::Detail
