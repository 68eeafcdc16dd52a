#pragma once

#include <boost/unordered_map.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Velmor::Containers
{

/** 64-bit FNV-1a over the bytes of a text. */
constexpr std::uint64_t HashText(std::string_view text) noexcept
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

/** The same over a NUL-terminated text; a null text hashes like "". */
constexpr std::uint64_t HashText(const char* text) noexcept
{
    return HashText(std::string_view(text != nullptr ? text : ""));
}

/** Hash of the framework's text-keyed maps; takes the owned key or a plain text for lookups. */
struct CTextHash
{
    std::size_t operator()(const char* text) const noexcept { return static_cast<std::size_t>(HashText(text)); }
    std::size_t operator()(const std::string& text) const noexcept { return (*this)(text.c_str()); }
};

/** Byte equality of texts; a null text equals only "". */
struct CTextEqual
{
    static const char* NotNull(const char* text) noexcept { return text != nullptr ? text : ""; }
    bool operator()(const std::string& a, const std::string& b) const noexcept { return a == b; }
    bool operator()(const char* a, const std::string& b) const noexcept
    {
        return std::strcmp(NotNull(a), b.c_str()) == 0;
    }
    bool operator()(const std::string& a, const char* b) const noexcept { return (*this)(b, a); }
};

/** A hash map keyed by text: it owns copies of the keys, hashes them with FNV-1a and compares
    them byte for byte. Lookups by `const char*` build no key. Starts with 16 buckets (rounded up
    as the container likes) and a maximum load factor of 1.0. */
template <class V>
class TTextHashMap : public boost::unordered_map<std::string, V, CTextHash, CTextEqual>
{
    using Base = boost::unordered_map<std::string, V, CTextHash, CTextEqual>;

public:
    static constexpr std::size_t DefaultBucketCount = 16;

    explicit TTextHashMap(std::size_t bucketCount = DefaultBucketCount) : Base(bucketCount)
    {
        this->max_load_factor(1.0f);
    }

    typename Base::iterator Find(const char* key)
    {
        return this->find(CTextEqual::NotNull(key), CTextHash(), CTextEqual());
    }
    typename Base::const_iterator Find(const char* key) const
    {
        return this->find(CTextEqual::NotNull(key), CTextHash(), CTextEqual());
    }
    bool Contains(const char* key) const { return Find(key) != this->end(); }
};

} // namespace Velmor::Containers
