#pragma once

#include <memory>

namespace Velmor::Audio::Plugin
{
class IAudioPlugin;
class IPluginEditor;
} // namespace Velmor::Audio::Plugin

namespace Velmor::Audio::PluginHost
{

/** A skin shown as the editor of a hosted plug-in that has none. [main thread] */
class IGenericPluginEditor
{
public:
    /** Stores the skin file; a changed one is loaded (now or at the next opening). */
    virtual void SetSkinFile(const char* path) = 0;
    /** What the slot's editor window shows; lives as long as this object. */
    virtual Plugin::IPluginEditor& GetEditor() = 0;
    virtual ~IGenericPluginEditor() = default;
};

/** Makes generic editors; the GUI side hands one to the slots, which know no GUI. */
class IGenericPluginEditorFactory
{
public:
    /** Null when none can be made. The plug-in must outlive the editor. */
    virtual std::unique_ptr<IGenericPluginEditor> CreateGenericEditor(Plugin::IAudioPlugin& plugin) = 0;
    virtual ~IGenericPluginEditorFactory() = default;
};

} // namespace Velmor::Audio::PluginHost
