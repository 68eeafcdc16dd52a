#pragma once

#include "Velmor/Audio/PluginHost/IGenericPluginEditor.h"

#include <memory>
#include <string>

namespace Velmor::Audio::PluginHost
{

/** The editor a slot shows for its plug-in: the plug-in's own, else, when the slot names a
    skin, one generic editor made on the first request and kept for the later ones until the
    slot releases it. The factory is borrowed (null: no generic editors). [main thread] */
class CSlotPluginEditor final
{
public:
    explicit CSlotPluginEditor(IGenericPluginEditorFactory* factory = nullptr) : mFactory(factory) {}
    ~CSlotPluginEditor() { Release(); }
    CSlotPluginEditor(const CSlotPluginEditor&) = delete;
    CSlotPluginEditor& operator=(const CSlotPluginEditor&) = delete;

    void SetFactory(IGenericPluginEditorFactory* factory) noexcept { mFactory = factory; }
    /** Null without a plug-in, and for a plug-in without an editor when the skin path is empty. */
    Plugin::IPluginEditor* GetEditor(Plugin::IAudioPlugin* plugin, const std::string& skinPath);
    /** Frees the generic editor; the next request makes a new one. */
    void Release() noexcept
    {
        mGeneric.reset();
        mGenericPlugin = nullptr;
    }
    bool HasGenericEditor() const noexcept { return mGeneric != nullptr; }

private:
    IGenericPluginEditorFactory* mFactory;
    std::unique_ptr<IGenericPluginEditor> mGeneric;
    Plugin::IAudioPlugin* mGenericPlugin = nullptr;
};

} // namespace Velmor::Audio::PluginHost
