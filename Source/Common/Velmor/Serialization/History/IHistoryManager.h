#pragma once

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Serialization
{

/** The undo history of an object: records steps and restores them. */
class IHistoryManager
{
public:
    virtual bool CanRedo() const = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    /** Records the object's present state as a new step, unless nothing changed. */
    virtual void SaveState() = 0;
    /** Rewrites the current step with the object's present state. */
    virtual void UpdateState() = 0;
    virtual void Clear() = 0;
    /** True while Undo or Redo feeds the object. */
    virtual bool IsRestoring() const = 0;
    virtual Core::IEventProvider* GetCanRedoChangedEventProvider() = 0;
    virtual Core::IEventProvider* GetCanUndoChangedEventProvider() = 0;
    virtual ~IHistoryManager() = default;
    virtual Core::IEventProvider* GetStateSavedEventProvider() = 0;
};

} // namespace Velmor::Serialization
