/*
 * Opens, closes, polls and swaps a plug-in's editor through its dispatcher. A non-null mParent is
 * the one mark of an open editor: Open sets it, Close clears it, and Idle and ReplaceEffect go by
 * it.
 */
#include "Velmor/Audio/PluginHost/VSTHost/CVSTEditorAdapter.h"

#include "Platform/VST2/Opcodes.h"
#include "Platform/VST2/Structs.h"

namespace Velmor::Audio::VSTHost
{

CVSTEditorAdapter::~CVSTEditorAdapter()
{
    Close();
}

void CVSTEditorAdapter::ReadRect()
{
    VST2::ERect* rect = nullptr;
    Dispatch(VST2::effEditGetRect, &rect);
    if (rect != nullptr)
        SetEditorRect(rect->left, rect->top, rect->right, rect->bottom);
}

bool CVSTEditorAdapter::Open(void* parent)
{
    Close();
    if (parent == nullptr)
        return false;
    ReadRect();
    mParent = parent;
    Dispatch(VST2::effEditOpen, parent);
    // Read a second time because a plug-in may settle its size only once its editor exists.
    ReadRect();
    return true;
}

void CVSTEditorAdapter::Close()
{
    if (mParent != nullptr)
    {
        // Cleared before the dispatch, so that a call coming back in during effEditClose sees a
        // closed editor and sends no second close.
        mParent = nullptr;
        Dispatch(VST2::effEditClose);
    }
    SetEditorSize(Core::C2DSize());
}

void CVSTEditorAdapter::ReplaceEffect(VST2::AEffect* effect)
{
    void* parent = mParent;
    if (parent != nullptr)
    {
        mParent = nullptr;
        Dispatch(VST2::effEditClose);
    }
    mEffect = effect;
    // The new instance reports its own resizes again, or is polled.
    mPollSize = true;
    if (parent == nullptr)
        return;
    mParent = parent;
    Dispatch(VST2::effEditOpen, parent);
    ReadRect();
}

void CVSTEditorAdapter::Idle()
{
    if (mParent == nullptr)
        return;
    Dispatch(VST2::effIdle);
    Dispatch(VST2::effEditIdle);
    if (mPollSize && mParent != nullptr)
        ReadRect();
}

} // namespace Velmor::Audio::VSTHost
