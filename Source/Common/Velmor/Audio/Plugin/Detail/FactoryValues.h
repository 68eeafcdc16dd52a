/*
 * Copies, holds and frees the two kinds of value the factories carry, texts and clonable objects.
 * TFactoryValue makes and frees single copies, and the text cell builds its copies through it. A
 * TSharedValueCell either owns what it holds, after Store, or merely points at it, after Share;
 * mOwned tells the two apart and decides whether Release deletes.
 */
#pragma once

#include "Velmor/Core/TIConstValueFactory.h"
#include "Velmor/Core/Text/TextFunctions.h"

namespace Velmor::Audio::Plugin::Detail
{

/** Copies and releases of the values the capture factories carry: texts as new[] buffers (null
    stays null), objects by their Clone. */
template <class T>
struct TFactoryValue;

template <>
struct TFactoryValue<const char*>
{
    using Created = char*;
    static char* Copy(const char* value) { return value != nullptr ? Core::NewCharBuffer(value) : nullptr; }
    static void Destroy(const char* value) noexcept { delete[] value; }
};

template <class I>
struct TFactoryValue<const I&>
{
    using Created = I*;
    static I* Copy(const I& value) { return value.Clone(); }
    static void Destroy(const I* value) noexcept { delete value; }
};

/** The value an output factory holds: a copy of its own, or the DSP's object shared without
    ownership. No lock: the factory guards it. */
template <class T, class Equals>
class TSharedValueCell;

template <class Equals>
class TSharedValueCell<const char*, Equals>
{
public:
    TSharedValueCell() = default;
    // A copied cell would point at the same owned buffer, and both destructors would delete it.
    TSharedValueCell(const TSharedValueCell&) = delete;
    TSharedValueCell& operator=(const TSharedValueCell&) = delete;
    ~TSharedValueCell() { Release(); }

    const char* Get() const noexcept { return mText; }
    // An empty cell passes its null text on, so Equals must cope with null.
    bool IsEqualTo(const char* value) const noexcept { return Equals()(value, mText); }
    char* Copy() const { return TFactoryValue<const char*>::Copy(mText); }

    void Store(const char* value)
    {
        // Copied before the release, because value may be the very text this cell owns.
        const char* copy = TFactoryValue<const char*>::Copy(value);
        Release();
        mText = copy;
        mOwned = true;
    }

    void Share(const char* value) noexcept
    {
        if (value != mText)
            Release();
        mText = value;
        mOwned = false;
    }

private:
    void Release() noexcept
    {
        if (mOwned)
            delete[] mText;
        mText = nullptr;
        mOwned = false;
    }

    const char* mText = nullptr;
    bool mOwned = false;
};

template <class I, class Equals>
class TSharedValueCell<const I&, Equals>
{
public:
    TSharedValueCell() = default;
    TSharedValueCell(const TSharedValueCell&) = delete;
    TSharedValueCell& operator=(const TSharedValueCell&) = delete;
    ~TSharedValueCell() { Release(); }

    /** Only while an object is held. */
    const I& Get() const noexcept { return *mObject; }
    bool HasValue() const noexcept { return mObject != nullptr; }
    // An empty cell equals nothing, so a first value counts as different.
    bool IsEqualTo(const I& value) const { return mObject != nullptr && Equals()(value, *mObject); }
    I* Copy() const { return mObject != nullptr ? mObject->Clone() : nullptr; }

    void Store(const I& value)
    {
        // Cloned first: value may be the owned object, which Release destroys.
        const I* copy = value.Clone();
        Release();
        mObject = copy;
        mOwned = true;
    }

    // Keeps only the address, so the object must stay alive until another Store or Share replaces
    // it or the cell ends.
    void Share(const I& value) noexcept
    {
        if (&value != mObject)
            Release();
        mObject = &value;
        mOwned = false;
    }

private:
    void Release() noexcept
    {
        if (mOwned)
            delete mObject;
        mObject = nullptr;
        mOwned = false;
    }

    const I* mObject = nullptr;
    bool mOwned = false;
};

} // namespace Velmor::Audio::Plugin::Detail
