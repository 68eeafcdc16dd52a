#pragma once

#include <cstdint>

namespace Velmor::Audio::Plugin
{

/** What a parameter-adapter collection may offer beside its adapters: a count raised after every
    store of any adapter's value. A reader that saw the same count before its last full reading
    has nothing new to read. It may also mark which adapters were stored: adapter i sets bit
    i % 64 of word i / 64 after each store of its value (release), and the one reader takes a
    word's marks at once (acquire), so it reads only those adapters; a store while it reads marks
    its adapter again for the next take. [any thread; the takes on the reader's] */
class IParamChangeCount
{
public:
    virtual std::uint64_t GetParamChangeCount() const noexcept = 0;
    /** The number of words of store marks; 0 when the collection keeps none. */
    virtual int GetStoreMarkWords() const noexcept { return 0; }
    /** The marks of one word set since its last take, cleared. */
    virtual std::uint64_t TakeStoreMarks(int word) noexcept
    {
        (void)word;
        return 0;
    }
    /** The values of the adapters marks names in word (as TakeStoreMarks gave them), lowest bit
        first, each as its item's GetValue reads it, into values; false when the collection has
        no faster way than its items (values is then left alone). */
    virtual bool ReadMarkedValues(int word, std::uint64_t marks, double* values) const noexcept
    {
        (void)word;
        (void)marks;
        (void)values;
        return false;
    }
    virtual ~IParamChangeCount() = default;
};

} // namespace Velmor::Audio::Plugin
