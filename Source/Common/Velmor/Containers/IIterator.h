#pragma once

namespace Velmor::Containers
{

/** Walks the items of a collection: First, then Next until IsDone. GetItem is valid only while
    IsDone is false. The user destroys the iterator. */
template <class T>
class IIterator
{
public:
    virtual bool IsDone() const = 0;
    /** Ends the walk; IsDone is true afterwards. */
    virtual void Close() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual T GetItem() = 0;
    virtual ~IIterator() = default;
    virtual T GetItem() const = 0;
};

/** An iterator that also walks backwards: Last, then Previous until IsDone. */
template <class T>
class I2WaysIterator : public virtual IIterator<T>
{
public:
    virtual void Last() = 0;
    virtual void Previous() = 0;
};

} // namespace Velmor::Containers
