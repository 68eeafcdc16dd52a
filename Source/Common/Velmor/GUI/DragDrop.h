#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/CEnable.h"
#include "Velmor/Core/Events/CEventProvider.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::System
{
class IClipboard;
}

namespace Velmor::Graphics
{
class I2DGraphics;
}

namespace Velmor::GUI
{

class IMouseEvent;

/** Drag operations, a bit set. */
namespace DragDropOperation
{
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kCopy = 1;
constexpr std::int32_t kMove = 2;
constexpr std::int32_t kLink = 4;
} // namespace DragDropOperation

class IClipboardDataProvider
{
public:
    virtual std::vector<std::string> GetSupportedTypes() = 0;
    virtual bool SaveDataForType(System::IClipboard& clipboard, const char* type) = 0;
    virtual ~IClipboardDataProvider() = default;
};

class IClipboardDataReceiver
{
public:
    virtual std::vector<std::string> GetSupportedTypes() = 0;
    virtual bool CanLoadData(System::IClipboard& clipboard) = 0;
    virtual bool LoadData(System::IClipboard& clipboard) = 0;
    virtual ~IClipboardDataReceiver() = default;
};

class IDragDropSource : public virtual IClipboardDataProvider
{
public:
    virtual bool CanDragAt(Core::C2DPoint point) = 0;
    virtual bool HasDataForType(const char* type) = 0;
    /** The allowed operations; 0 starts no drag. */
    virtual std::int32_t OnDragStart(IMouseEvent& event) = 0;
    virtual std::int32_t SetDragOperation(std::int32_t operation) = 0;
    virtual void OnDragEnd(std::int32_t operation) = 0;
};

class IDragDropTarget
{
public:
    virtual bool AcceptsDropAt(Core::C2DPoint point) = 0;
    virtual std::vector<std::string> GetSupportedTypes() = 0;
    virtual std::int32_t OnDragEnter(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) = 0;
    virtual std::int32_t OnDragOver(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) = 0;
    virtual void OnDragLeave() = 0;
    virtual std::int32_t OnPrepareDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) = 0;
    virtual std::int32_t OnDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) = 0;
    virtual ~IDragDropTarget() = default;
};

/** Of the candidates: copy with Alt, link with Ctrl, else move, copy, link in that order. */
std::int32_t ChooseDragOperation(std::int32_t candidates, bool alt, bool ctrl);

/** Enabled (the Core::CEnable part): it offers drags; disabled, it offers none. */
class CDragDropSourceBase : public Core::CEnable, public IDragDropSource
{
public:
    std::vector<std::string> GetSupportedTypes() override;
    bool SaveDataForType(System::IClipboard& clipboard, const char* type) override;
    bool CanDragAt(Core::C2DPoint) override { return IsEnabled(); }
    bool HasDataForType(const char* type) override;
    std::int32_t OnDragStart(IMouseEvent& event) override;
    std::int32_t SetDragOperation(std::int32_t operation) override;
    /** A move runs the move commands, only when move is allowed. */
    void OnDragEnd(std::int32_t operation) override;

    /** The first provider of a type keeps it; answers whether a type was added. */
    bool AddDataProvider(IClipboardDataProvider& provider);
    void AddMoveCommand(Core::ICommand& command) { mMoveCommands.push_back(&command); }
    void SetAllowedOperations(std::int32_t operations) { mAllowed = operations; }
    /** What a drag shows (not owned; null: nothing). */
    void SetDragImage(Graphics::I2DGraphics* image) { mDragImage = image; }
    Graphics::I2DGraphics* GetDragImage() const { return mDragImage; }
    bool IsDragging() const { return mDragging; }
    std::int32_t GetDragOperation() const { return mOperation; }
    Core::CEventProvider& GetDraggingChangedEvent() { return mDraggingEvent; }
    Core::CEventProvider& GetDragOperationChangedEvent() { return mOperationEvent; }

private:
    void SetOperation(std::int32_t operation);
    void SetDragging(bool dragging);

    std::map<std::string, IClipboardDataProvider*> mProviders;
    std::vector<Core::ICommand*> mMoveCommands;
    std::int32_t mOperation = 0;
    bool mDragging = false;
    std::int32_t mAllowed = 0;
    Graphics::I2DGraphics* mDragImage = nullptr;
    Core::CEventProvider mDraggingEvent;
    Core::CEventProvider mOperationEvent;
};

/** Enabled (the Core::CEnable part): it accepts drops; disabled, it accepts none. */
class CDragDropTargetBase : public Core::CEnable, public IDragDropTarget
{
public:
    bool AcceptsDropAt(Core::C2DPoint) override { return IsEnabled(); }
    std::vector<std::string> GetSupportedTypes() override;
    std::int32_t OnDragEnter(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;
    std::int32_t OnDragOver(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;
    void OnDragLeave() override;
    std::int32_t OnPrepareDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;
    /** The operation is chosen from what is offered and what the receivers that load the data
        accept, so a source never deletes what was only copied. */
    std::int32_t OnDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered) override;

    bool AddReceiver(IClipboardDataReceiver& receiver, std::int32_t operations);
    bool IsDraggingOver() const { return mDraggingOver; }
    std::int32_t GetDropOperation() const { return mOperation; }
    Core::CEventProvider& GetDraggingOverChangedEvent() { return mDraggingOverEvent; }
    Core::CEventProvider& GetDropOperationChangedEvent() { return mOperationEvent; }

private:
    std::int32_t Choose(System::IClipboard& data, IMouseEvent& event, std::int32_t offered);
    std::int32_t Track(System::IClipboard& data, IMouseEvent& event, std::int32_t offered);
    void SetOperation(std::int32_t operation);
    void SetDraggingOver(bool over);

    std::vector<std::pair<IClipboardDataReceiver*, std::int32_t>> mReceivers;
    std::set<std::string> mTypes;
    std::int32_t mOperation = 0;
    bool mDraggingOver = false;
    Core::CEventProvider mDraggingOverEvent;
    Core::CEventProvider mOperationEvent;
};

/** The lists every widget keeps. */
template <class T>
class TDragDropList
{
public:
    bool Add(T& item)
    {
        mItems.push_back(&item);
        return true;
    }
    bool Remove(T& item)
    {
        for (auto it = mItems.begin(); it != mItems.end(); ++it)
            if (*it == &item)
            {
                mItems.erase(it);
                return true;
            }
        return false;
    }
    bool IsEmpty() const { return mItems.empty(); }
    const std::vector<T*>& GetItems() const { return mItems; }

private:
    std::vector<T*> mItems;
};

/** The last added source that can drag at the point, or null. */
IDragDropSource* FindDragSource(const TDragDropList<IDragDropSource>& list, Core::C2DPoint point);
/** The last added target that accepts a drop at the point: a later target covers earlier ones. */
IDragDropTarget* FindAcceptingDropTarget(const TDragDropList<IDragDropTarget>& list, Core::C2DPoint point);

/** The current drop target of one widget across the platform's dragging messages. */
class CDropTracker
{
public:
    std::int32_t Enter(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered);
    std::int32_t Over(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered);
    void Exit();
    std::int32_t Prepare(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered);
    std::int32_t Drop(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered);
    IDragDropTarget* GetCurrent() const { return mCurrent; }
    /** A target going away while current is forgotten without a leave. */
    void Forget(IDragDropTarget* target);

private:
    std::int32_t Switch(IDragDropTarget* target, System::IClipboard& data, IMouseEvent& event, std::int32_t offered, bool& entered);
    IDragDropTarget* mCurrent = nullptr;
};

} // namespace Velmor::GUI
