#pragma once

#include "Velmor/Containers/IConstCount.h"

namespace Velmor::Containers
{
class IConstNamedAttributes;
}
namespace Velmor::DataModel
{
class ICollectionItem;
}

namespace Velmor::AppEngine
{

class ISkinModel;

/** Builds and holds the items of one collection in slots; GetCount is the number of slots. A
    collection brackets its changes with BeginUpdate and EndUpdate. */
class ISkinCollectionItemFactory : public virtual Containers::IConstCount
{
public:
    virtual void BeginUpdate() = 0;
    /** Adds delta empty slots when delta is at least 1. */
    virtual void Grow(int delta) = 0;
    /** Builds the item into its slot; false when its build failed (the item takes the slot anyway). */
    virtual bool CreateItem(int index, const char* itemId, const Containers::IConstNamedAttributes& variables) = 0;
    /** The same as a trial build: the prototype that declares the items' objects once. */
    virtual bool CreatePrototypeItem(int index, const char* itemId,
                                     const Containers::IConstNamedAttributes& variables) = 0;
    /** Hands the item over to the caller and empties its slot; null past the end. */
    virtual DataModel::ICollectionItem* DetachItem(int index) = 0;
    virtual DataModel::ICollectionItem* GetItem(int index) = 0;
    /** Removes -delta slots from the end when delta is negative. */
    virtual void Shrink(int delta) = 0;
    virtual void EndUpdate(bool refresh) = 0;
    /** The model in which the items register their objects. */
    virtual ISkinModel& GetModel() = 0;
};

} // namespace Velmor::AppEngine
