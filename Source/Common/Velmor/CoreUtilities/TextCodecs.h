#pragma once

#include <cstdint>

// Text codecs used by the text encodings of data streams. Every function that returns a char*
// or a byte pointer hands over a new[] buffer that the caller releases with delete[].
namespace Velmor::CoreUtilities
{

/** Base64 (standard alphabet, "=" padding) of size bytes; size 0 (or null data) gives "". */
char* EncodeBase64(const void* data, std::uint64_t size);

/** Base64 with '.' and '_' in place of '+' and '/' and no padding, so that the result can be used
    as an XML name. A negative length takes the text up to its NUL; null text gives "". */
char* EncodeBase64Name(const char* text, int length);

/** Decodes Base64. Null for a null text or a length that is not a multiple of 4, and then size
    is left alone. Characters outside the alphabet are not rejected (they decode as zero bits);
    use IsValidBase64 first where that matters. An empty text gives an empty buffer and size 0. */
std::uint8_t* DecodeBase64(const char* text, std::uint64_t& size);

/** As above; also null when the decoded size does not fit an int. */
std::uint8_t* DecodeBase64(const char* text, int& size);

/** Bytes that length characters of text decode to; 0 when they cannot be decoded. */
std::uint64_t GetDecodedBase64Length(const char* text, std::uint64_t length);

/** Decodes text into buffer, which must hold GetDecodedBase64Length bytes; returns the bytes
    written (0 when the text cannot be decoded). */
std::uint64_t DecodeBase64Into(void* buffer, const char* text);

/** Strict check: a multiple of 4 characters of the standard alphabet, with at most two "="
    and only at the end of the text. A null text is not valid; an empty one is. */
bool IsValidBase64(const char* text);

/** Escapes the XML special characters and control bytes. Every '&' is escaped, also one that
    starts something like a character reference, so that UnescapeXMLText gives back exactly the
    text (user text may hold "&#x41;" literally). Null or empty text gives null. */
char* EscapeXMLText(const char* text);

/** Reverses EscapeXMLText: the five named entities and decimal and hexadecimal character
    references (each giving one byte, the number modulo 256). A malformed reference ends the
    decoding. Null when the result would be empty. */
char* UnescapeXMLText(const char* text);

/** The value of one hexadecimal digit of either case; -1 for any other character. */
int HexDigitValue(char c);

} // namespace Velmor::CoreUtilities
