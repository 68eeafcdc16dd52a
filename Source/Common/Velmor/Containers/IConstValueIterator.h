#pragma once

namespace Velmor::Containers
{

/** Walks the values of a collection: First, then Next until IsDone. GetValue is valid only while
    IsDone is false. The collection must outlive the iterator and stay unchanged meanwhile. */
template <class T>
class IConstValueIterator
{
public:
    virtual bool IsDone() const = 0;
    /** Ends the walk; IsDone is true afterwards. */
    virtual void Close() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual T GetValue() const = 0;
    virtual ~IConstValueIterator() = default;
};

} // namespace Velmor::Containers
