#pragma once

namespace Velmor::DataModel::Objects
{

/** A printf conversion of one double, taken apart and checked: "%", flags from "-+ #0", a
    width, a precision after ".", and one of the conversions f F e E g G. Nothing else is
    accepted (no literal text, no second conversion, no "*"), and width and precision have at
    most two digits. Printing rebuilds the format from these pieces, so text from model files
    or string objects never reaches printf as it stands. */
class CNumberFormat
{
public:
    /** Size of the buffers numbers are printed into, terminating NUL included. */
    static constexpr int BufferSize = 512;

    CNumberFormat() noexcept = default;

    /** Parses a whole format such as "%.2f"; false (and this format unchanged) when the text
        is anything else. */
    [[nodiscard]] bool Parse(const char* format) noexcept;
    /** Parses the middle of a format without its "%" (".2", "+08.3e"); a missing conversion
        means 'f'. The empty text is valid and gives "%f". */
    [[nodiscard]] bool ParseValueFormat(const char* valueFormat) noexcept;

    /** The format given by text, or else the one given by fallback (a well-formed literal). */
    static CNumberFormat FromText(const char* text, const char* fallback) noexcept;

    /** Prints value into buffer (BufferSize bytes), cut to fit; answers the text length. */
    int Print(char (&buffer)[BufferSize], double value) const noexcept;
    /** The rebuilt format, such as "%.2f", into a buffer of at least 16 bytes. */
    void Rebuild(char* out) const noexcept;

private:
    bool ParsePieces(const char*& text) noexcept;

    char mFlags[6] = {};
    int mWidth = -1;
    int mPrecision = -1;
    char mConversion = 'f';
};

} // namespace Velmor::DataModel::Objects
