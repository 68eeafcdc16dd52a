#pragma once

namespace Velmor::Core
{

/** Copies vector elements one by one with their assignment operator: for classes. */
template <class T>
class TEqualOperatorCopier
{
public:
    static void Copy(T* destination, const T* source, int count)
    {
        for (int i = 0; i < count; ++i)
            destination[i] = source[i];
    }
};

} // namespace Velmor::Core
