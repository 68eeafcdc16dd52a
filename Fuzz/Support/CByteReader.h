#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Velmor::Fuzz
{
/** Takes typed values from the front of a fuzz input; past its end every value is zero, so a
    harness never has to check the size. */
class CByteReader
{
public:
    CByteReader(const std::uint8_t* data, std::size_t size) noexcept : mData(data), mSize(size) {}

    bool IsEmpty() const noexcept { return mPosition >= mSize; }
    std::size_t GetRemaining() const noexcept { return IsEmpty() ? 0 : mSize - mPosition; }

    std::uint8_t Byte() noexcept { return IsEmpty() ? 0 : mData[mPosition++]; }
    bool Bool() noexcept { return (Byte() & 1) != 0; }

    template <class T>
    T Value() noexcept
    {
        unsigned char bytes[sizeof(T)] = {};
        for (auto& byte : bytes)
            byte = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    /** A text of at most maxLength bytes, its length taken first (NULs cut it short). */
    std::string Text(std::size_t maxLength)
    {
        const std::size_t length = Byte() % (maxLength + 1);
        std::string text;
        for (std::size_t i = 0; i < length && !IsEmpty(); ++i)
            text.push_back(static_cast<char>(Byte()));
        return std::string(text.c_str());
    }

    /** Everything not yet taken, as text up to its first NUL. */
    std::string Rest()
    {
        std::string text(reinterpret_cast<const char*>(mData) + (IsEmpty() ? mSize : mPosition), GetRemaining());
        mPosition = mSize;
        return std::string(text.c_str());
    }

    /** Everything not yet taken, as bytes (NULs kept). */
    std::string_view RestBytes() noexcept
    {
        const std::string_view bytes(reinterpret_cast<const char*>(mData) + (IsEmpty() ? mSize : mPosition),
                                     GetRemaining());
        mPosition = mSize;
        return bytes;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};
} // namespace Velmor::Fuzz
