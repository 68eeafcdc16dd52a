#pragma once

#include "Velmor/Containers/IConstVector.h"

namespace Velmor::Audio::Plugin
{

/** A node of a tree of items, for menus: a name, child folders and the items lying directly in
    it (for the preset trees, positions in the tree's own preset list). */
template <class TItem>
class IFolder
{
public:
    virtual const char* GetName() const = 0;
    virtual const Containers::IConstVector<TItem>& GetItems() const = 0;
    virtual const Containers::IConstVector<IFolder<TItem>>& GetSubFolders() const = 0;
    virtual ~IFolder() = default;
};

} // namespace Velmor::Audio::Plugin
