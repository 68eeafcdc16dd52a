/*
 * Gives scripts their string type over std::string and keeps its memory within a length limit and
 * the current ledger's budget. Functions that grow text ask MayHold first; a refusal raises a
 * script exception and leaves the target as it was or yields an empty result. Changes to an
 * existing string go through Edit, which works on a local and then reports the new heap size,
 * while new strings are built locally and returned through Result. Literals live in one table
 * shared under a mutex. RegisterBoundedStrings binds the functions to their script declarations.
 */
#include "Velmor/AngelScriptEngine/ScriptStrings.h"

#include "Velmor/AngelScriptEngine/CScriptLedger.h"
#include "Velmor/AngelScriptEngine/ScriptArrays.h"

#include <angelscript/scriptarray.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <sstream>
#include <string>
#include <vector>

namespace Velmor::AngelScriptEngine
{
namespace
{
using std::string;

// What std::string keeps inside itself, without heap memory.
constexpr std::size_t kInPlace = 15;
// Needles up to this length are searched directly: the work stays a small multiple of the text.
constexpr std::size_t kShortNeedle = 64;

void Raise(const char* what)
{
    // SetException only marks the running script; the C++ code goes on, so callers still have to
    // return a valid value. Without an active context nothing is raised.
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(what);
}

// Whether a string of that length may be made now; raises "Out of memory" when not.
bool MayHold(std::uint64_t length)
{
    bool fits = length <= kMaxScriptStringLength;
    // Only strings beyond the in-place size take heap memory: a length of 15 skips the budget, 16
    // asks for 17 bytes with the terminator. Without a current ledger only the length limit
    // applies.
    if (const CScriptLedger* ledger = CScriptLedger::GetCurrent(); fits && ledger != nullptr && length > kInPlace)
        fits = ledger->GetBytes() + length + 1 <= ledger->GetByteBudget();
    if (!fits)
        Raise("Out of memory");
    return fits;
}

// The string's heap memory as it is now, counted while it lives.
void Count(const string& text)
{
    // Charges capacity rather than size, since that is what was allocated: a capacity of 31 is
    // reported as 32 bytes, an in-place string as 0. The address identifies the string, so this
    // must run again after a change of buffer.
    if (CScriptLedger* ledger = CScriptLedger::GetCurrent())
        ledger->CountString(&text, text.capacity() > kInPlace ? text.capacity() + 1 : 0);
}

// Strings the engine hands over may sit on its 4-byte aligned stack: their own members are only
// moved in and out here (inline code), the work happens on aligned copies.
template <class Change>
void Edit(string& self, Change change)
{
    // While the change runs, self is moved-from, so a change must not read self or a view into it;
    // callers copy arguments that may be self beforehand.
    string local(std::move(self));
    change(local);
    self = std::move(local);
    Count(self);
}

// A result built on an aligned string and moved into the engine's slot.
string Result(string& local)
{
    return string(std::move(local));
}

void Forget(const string& text)
{
    if (CScriptLedger* ledger = CScriptLedger::GetCurrent())
        ledger->CountString(&text, 0);
}

/** Literals: one shared string per text, for every engine. */
class CStringConstants final : public asIStringFactory
{
public:
    const void* GetStringConstant(const char* data, asUINT length) override
    {
        // Every engine shares the table, so counts change under the lock. A map keeps its nodes in
        // place, so the returned key address stays valid while other literals come and go, until
        // the last release erases it.
        std::lock_guard lock(mMutex);
        auto [entry, added] = mConstants.try_emplace(string(data, length), 0);
        ++entry->second;
        return &entry->first;
    }
    int ReleaseStringConstant(const void* text) override
    {
        std::lock_guard lock(mMutex);
        // The text is looked up by value, and an unknown one gives asERROR. When the count falls
        // to 0, the erase destroys the very string that text points to, so it must not be read
        // afterwards.
        const auto entry = mConstants.find(*static_cast<const string*>(text));
        if (entry == mConstants.end())
            return asERROR;
        if (--entry->second == 0)
            mConstants.erase(entry);
        return asSUCCESS;
    }
    int GetRawStringData(const void* text, char* data, asUINT* length) const override
    {
        const auto* value = static_cast<const string*>(text);
        if (length != nullptr)
            *length = static_cast<asUINT>(value->size());
        if (data != nullptr)
            std::memcpy(data, value->data(), value->size());
        return asSUCCESS;
    }

private:
    std::mutex mMutex;
    std::map<string, int> mConstants;
};

CStringConstants gConstants;

// ---- making and changing ----

void Construct(string* self)
{
    new (self) string();
}

void CopyConstruct(const string& other, string* self)
{
    // The slot is raw memory, so a string is built in it even when the copy is refused: it then
    // starts empty, and the later destructor call finds a valid object.
    string local;
    if (MayHold(other.size()))
        local.assign(std::string_view(other));
    new (self) string(std::move(local));
    Count(*self);
}

void Destruct(string* self)
{
    // The ledger entry goes first: it is tied to this address, which may hold another string once
    // the destructor has run.
    Forget(*self);
    self->~string();
}

string& AssignString(const string& other, string& self)
{
    // Assigning to itself is skipped because Edit would empty the source before it is read. A
    // refused copy leaves the old text in place.
    if (&other != &self && MayHold(other.size()))
    {
        const std::string_view text(other);
        Edit(self, [&](string& local) { local.assign(text); });
    }
    return self;
}

string& AddAssign(const string& other, string& self)
{
    if (MayHold(std::uint64_t(self.size()) + other.size()))
    {
        string copy(std::string_view{other}); // other may be self
        Edit(self, [&](string& local) { local.append(copy); });
    }
    return self;
}

string Join2(const string& a, const string& b)
{
    string result;
    if (MayHold(std::uint64_t(a.size()) + b.size()))
    {
        result.reserve(a.size() + b.size());
        result.append(std::string_view(a));
        result.append(std::string_view(b));
    }
    return Result(result);
}

string Add(const string& self, const string& other)
{
    return Join2(self, other);
}

// Uses the stream's default format, which keeps six significant digits for floating point:
// 3.14159265 becomes 3.14159 and 1000000.0 becomes 1e+06.
template <class T>
string Text(T value)
{
    std::ostringstream stream;
    stream << value;
    string text = stream.str();
    return text;
}

// A stream would write a bool as 1 or 0, so this specialisation supplies the words.
template <>
string Text(bool value)
{
    return value ? "true" : "false";
}


template <class T>
string& AssignValue(T value, string& self)
{
    return AssignString(Text(value), self);
}

template <class T>
string& AddAssignValue(T value, string& self)
{
    return AddAssign(Text(value), self);
}

template <class T>
string AddValue(const string& self, T value)
{
    const string text = Text(value);
    return Join2(self, text);
}

template <class T>
string AddValueReversed(T value, const string& self)
{
    const string text = Text(value);
    return Join2(text, self);
}

void ResizeString(asUINT length, string& self)
{
    if (MayHold(length))
        Edit(self, [&](string& local) { local.resize(length); });
}

void Insert(asUINT position, const string& other, string& self)
{
    // A position equal to the size is accepted and appends. Anything beyond becomes a script
    // exception here, because std::string::insert would throw a C++ one.
    if (position > self.size())
        return Raise("Out of range");
    if (MayHold(std::uint64_t(self.size()) + other.size()))
    {
        string copy(std::string_view{other});
        Edit(self, [&](string& local) { local.insert(position, copy); });
    }
}

void Erase(asUINT position, int count, string& self)
{
    if (position > self.size())
        return Raise("Out of range");
    // A negative count erases to the end, and a count past the end is cut off there: "hello" with
    // position 1 and count -1 leaves "h".
    Edit(self, [&](string& local) { local.erase(position, count < 0 ? string::npos : static_cast<std::size_t>(count)); });
}

string Substring(asUINT start, int count, const string& self)
{
    string result;
    // A start at or past the end gives an empty string, not an exception. For "hello", start 1 and
    // count 3 give "ell"; a negative count takes everything from start on.
    if (start < self.size() && count != 0)
        result.assign(std::string_view(self).substr(start, count < 0 ? string::npos : static_cast<std::size_t>(count)));
    return Result(result);
}

// ---- reading ----

asUINT Length(const string& self)
{
    return static_cast<asUINT>(self.size());
}

bool IsEmpty(const string& self)
{
    return self.empty();
}

char* CharAt(asUINT index, string& self)
{
    // The result is a pointer because the engine passes script references as addresses; null goes
    // back only together with the exception. Writing through it changes a byte but not the length,
    // so no recount is needed.
    if (index >= self.size())
    {
        Raise("Out of range");
        return nullptr;
    }
    return &self[index];
}

bool Equals(const string& a, const string& b)
{
    return std::string_view(a) == std::string_view(b);
}

int Compare(const string& a, const string& b)
{
    const int order = std::string_view(a).compare(std::string_view(b));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// ---- searching, in time linear in the lengths ----

// The first match of the needle in [first, last), by Knuth, Morris and Pratt; last when none.
template <class It>
It Search(It first, It last, It needleFirst, It needleLast)
{
    const std::size_t length = static_cast<std::size_t>(needleLast - needleFirst);
    if (length == 0)
        return first;
    // border[i] is the length of the longest proper prefix of the needle that also ends its first
    // i + 1 elements. For "aabaa" the table becomes 0, 1, 0, 1, 2.
    std::vector<std::size_t> border(length, 0);
    for (std::size_t i = 1, k = 0; i < length; ++i)
    {
        while (k > 0 && needleFirst[i] != needleFirst[k])
            k = border[k - 1];
        if (needleFirst[i] == needleFirst[k])
            ++k;
        border[i] = k;
    }
    std::size_t matched = 0;
    // The text position only moves forward: after a mismatch the table tells how much of the
    // needle is still matched. With "aabaa", a mismatch after four matched elements goes on with
    // border[3], which is 1.
    for (It at = first; at != last; ++at)
    {
        while (matched > 0 && *at != needleFirst[matched])
            matched = border[matched - 1];
        // Here at stands on the last matched element, so the start lies length - 1 back. Returning
        // at once also keeps matched below length, which the needle index above relies on.
        if (*at == needleFirst[matched] && ++matched == length)
            return at - static_cast<std::ptrdiff_t>(length - 1);
    }
    return last;
}

int FindFirst(const string& needleText, asUINT start, const string& selfText)
{
    const std::string_view needle(needleText);
    const std::string_view self(selfText);
    // A start past the end must take this branch, as begin() + start would leave the text. The
    // view's find answers npos for no match, which the cast turns into -1.
    if (needle.size() <= kShortNeedle || start >= self.size())
        return static_cast<int>(self.find(needle, start));
    const auto found = Search(self.begin() + start, self.end(), needle.begin(), needle.end());
    return found == self.end() ? -1 : static_cast<int>(found - self.begin());
}

int FindLast(const string& needleText, int start, const string& selfText)
{
    const std::string_view needle(needleText);
    const std::string_view self(selfText);
    const std::size_t from = start < 0 ? string::npos : static_cast<std::size_t>(start);
    // A needle longer than the text must be caught here, or the subtraction below would wrap
    // around.
    if (needle.size() <= kShortNeedle || needle.size() > self.size())
        return static_cast<int>(self.rfind(needle, from));
    // A match starting at or before from: search the text's head backwards for the needle reversed.
    const std::size_t end = from >= self.size() - needle.size() ? self.size() : from + needle.size();
    // With a text of 200, a needle of 70 and start 100, end is 170, so head stands on index 169,
    // the last one that a match starting at 100 covers. A match there gives rend - found = 170,
    // and taking off 70 leaves its start, 100.
    const auto head = self.rend() - static_cast<std::ptrdiff_t>(end);
    const auto found = Search(head, self.rend(), needle.rbegin(), needle.rend());
    return found == self.rend() ? -1 : static_cast<int>(self.rend() - found - static_cast<std::ptrdiff_t>(needle.size()));
}

std::array<bool, 256> Set(const string& characters)
{
    std::array<bool, 256> set{};
    // The unsigned cast keeps bytes above 127 from becoming negative indexes where char is signed.
    for (const char c : characters)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

int FindFirstIn(const string& characters, asUINT start, const string& self, bool in)
{
    // Building the set once makes each test a single lookup, so the cost is the sum of both
    // lengths, not their product. With in false the loop looks for a character outside the set.
    const auto set = Set(characters);
    for (std::size_t i = start; i < self.size(); ++i)
        if (set[static_cast<unsigned char>(self[i])] == in)
            return static_cast<int>(i);
    return -1;
}

int FindLastIn(const string& characters, int start, const string& self, bool in)
{
    if (self.empty())
        return -1;
    const auto set = Set(characters);
    // A negative or too large start means the last character. The empty text was handled above
    // because size() - 1 would wrap, and the loop tests for 0 before its decrement could.
    std::size_t i = start < 0 || static_cast<std::size_t>(start) >= self.size() ? self.size() - 1 : static_cast<std::size_t>(start);
    for (;; --i)
    {
        if (set[static_cast<unsigned char>(self[i])] == in)
            return static_cast<int>(i);
        if (i == 0)
            return -1;
    }
}

int FindFirstOf(const string& characters, asUINT start, const string& self)
{
    return FindFirstIn(characters, start, self, true);
}

int FindFirstNotOf(const string& characters, asUINT start, const string& self)
{
    return FindFirstIn(characters, start, self, false);
}

int FindLastOf(const string& characters, int start, const string& self)
{
    return FindLastIn(characters, start, self, true);
}

int FindLastNotOf(const string& characters, int start, const string& self)
{
    return FindLastIn(characters, start, self, false);
}

// ---- numbers ----

string FormatWith(const string& format, asUINT width, asUINT precision, bool real, std::int64_t integer, double value,
                  bool isUnsigned)
{
    string result;
    // The 64 extra bytes hold the digits and sign of a 64-bit integer. Once this passes, width and
    // precision are within the length limit, so the casts to int below keep their values.
    if (!MayHold(std::uint64_t(width) + precision + 64))
        return Result(result);
    const std::size_t room = std::size_t(width) + precision + 64;
    result.resize(room);
    int written = 0;
    if (real)
        written = std::snprintf(result.data(), room, format.c_str(), static_cast<int>(width), static_cast<int>(precision), value);
    else if (isUnsigned)
        written = std::snprintf(result.data(), room, format.c_str(), static_cast<int>(width),
                                static_cast<unsigned long long>(static_cast<std::uint64_t>(integer)));
    else
        written = std::snprintf(result.data(), room, format.c_str(), static_cast<int>(width), static_cast<long long>(integer));
    // snprintf reports the length without the terminator, or a negative value on error, which
    // gives an empty string. For 42 with width 5, room is 69, written is 5 and the text is three
    // spaces and 42.
    result.resize(written > 0 ? std::min<std::size_t>(static_cast<std::size_t>(written), room - 1) : 0);
    return Result(result);
}

string Flags(const string& options)
{
    string flags = "%";
    // Turns option letters into printf flags in a fixed order: "0+" gives "%+0", and l becomes the
    // left-align sign. Only these characters enter the format, so options can't add conversions
    // that FormatWith has no argument for.
    for (const char* flag : {"l", "+", " ", "0"})
        if (options.find(flag) != string::npos)
            flags += *flag == 'l' ? '-' : *flag;
    return flags;
}

string FormatInt(std::int64_t value, const string& options, asUINT width)
{
    // h takes precedence over H. Value 255 with options "h0" and width 4 makes the format "%0*llx"
    // and the text 00ff; -1 in hex prints its two's complement, sixteen f's.
    const char* kind = options.find('h') != string::npos ? "llx" : options.find('H') != string::npos ? "llX" : "lld";
    return FormatWith(Flags(options) + "*" + kind, width, 0, false, value, 0, false);
}

string FormatUInt(std::uint64_t value, const string& options, asUINT width)
{
    const char* kind = options.find('h') != string::npos ? "llx" : options.find('H') != string::npos ? "llX" : "llu";
    return FormatWith(Flags(options) + "*" + kind, width, 0, false, static_cast<std::int64_t>(value), 0, true);
}

string FormatFloat(double value, const string& options, asUINT width, asUINT precision)
{
    // Without e or E the notation is fixed-point: 3.14159 with width 8 and precision 2 uses
    // "%*.*f" and gives 3.14 after four spaces.
    const char* kind = options.find('e') != string::npos ? "e" : options.find('E') != string::npos ? "E" : "f";
    return FormatWith(Flags(options) + "*.*" + kind, width, precision, true, 0, value, false);
}

std::uint64_t ParseDigits(const string& text, asUINT base, std::size_t& at)
{
    std::uint64_t result = 0;
    for (; at < text.size(); ++at)
    {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        // "1Fz" in base 16 gives 1, then 1 * 16 + 15 = 31, and stops at z with at on 2. Too many
        // digits wrap modulo 2^64 without an error.
        result = result * base + static_cast<std::uint64_t>(digit);
    }
    return result;
}

std::int64_t ParseInt(const string& text, asUINT base, asUINT& byteCount)
{
    byteCount = 0;
    if (base != 10 && base != 16)
        return 0;
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++at;
    const std::uint64_t magnitude = ParseDigits(text, base, at);
    byteCount = static_cast<asUINT>(at);
    // Negating as unsigned avoids signed overflow for the smallest value, whose magnitude 2^63
    // doesn't fit int64. byteCount includes the sign, so "-12x" reports 3.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::uint64_t ParseUInt(const string& text, asUINT base, asUINT& byteCount)
{
    byteCount = 0;
    if (base != 10 && base != 16)
        return 0;
    std::size_t at = 0;
    // No sign is accepted: "-5" stops at once and gives 0 with byteCount 0.
    const std::uint64_t value = ParseDigits(text, base, at);
    byteCount = static_cast<asUINT>(at);
    return value;
}

double ParseFloat(const string& text, asUINT& byteCount)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the beginning when it finds no number, so byteCount is then 0; "1.5abc"
    // gives 1.5 and 3.
    byteCount = static_cast<asUINT>(end - text.c_str());
    return value;
}

// ---- split and join ----

CScriptArray* Split(const string& delimiter, const string& self)
{
    asIScriptContext* context = asGetActiveContext();
    if (context == nullptr)
        return nullptr;
    asITypeInfo* type = context->GetEngine()->GetTypeInfoByDecl("array<string>");
    CScriptArray* parts = CScriptArray::Create(type);
    if (parts == nullptr)
        return nullptr;
    std::size_t from = 0;
    // Splitting "a,,b" at "," moves from through 0, 2 and 3 and makes a, an empty string and b.
    // from never passes the text's size, so substr stays valid. An empty delimiter finds nothing
    // and yields the whole text as one part.
    while (true)
    {
        std::size_t at = string::npos;
        if (!delimiter.empty())
        {
            const int found = FindFirst(delimiter, static_cast<asUINT>(from), self);
            at = found < 0 ? string::npos : static_cast<std::size_t>(found);
        }
        const std::size_t end = at == string::npos ? self.size() : at;
        if (!MayGrowArray(type, 1) || !MayHold(end - from))
            break;
        parts->Resize(parts->GetSize() + 1);
        auto* part = static_cast<string*>(parts->At(parts->GetSize() - 1));
        part->assign(std::string_view(self).substr(from, end - from));
        // assign bypasses Edit, so the element has to be counted here.
        Count(*part);
        if (at == string::npos)
            break;
        from = at + delimiter.size();
    }
    return parts;
}

string Join(const CScriptArray& parts, const string& delimiter)
{
    std::uint64_t length = 0;
    // Summing first lets one check and one reservation cover the whole result: three one-letter
    // parts with a two-byte delimiter need 3 + 2 * 2 = 7.
    for (asUINT i = 0; i < parts.GetSize(); ++i)
        length += static_cast<const string*>(parts.At(i))->size() + (i > 0 ? delimiter.size() : 0);
    string result;
    if (!MayHold(length))
        return Result(result);
    result.reserve(length);
    for (asUINT i = 0; i < parts.GetSize(); ++i)
    {
        if (i > 0)
            result.append(std::string_view(delimiter));
        result.append(std::string_view(*static_cast<const string*>(parts.At(i))));
    }
    return Result(result);
}

// T has to match the C++ type the engine passes for the named script type, since functions are
// registered by address and their signatures are not checked.
template <class T>
void RegisterValueOperators(asIScriptEngine* engine, const char* type)
{
    const string t(type);
    engine->RegisterObjectMethod("string", ("string &opAssign(" + t + ")").c_str(), asFUNCTION(AssignValue<T>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", ("string &opAddAssign(" + t + ")").c_str(), asFUNCTION(AddAssignValue<T>),
                                 asCALL_CDECL_OBJLAST);
    // opAdd takes the object as first parameter and opAdd_r as last, matching AddValue and
    // AddValueReversed; the wrong convention would swap the arguments.
    engine->RegisterObjectMethod("string", ("string opAdd(" + t + ") const").c_str(), asFUNCTION(AddValue<T>),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", ("string opAdd_r(" + t + ") const").c_str(), asFUNCTION(AddValueReversed<T>),
                                 asCALL_CDECL_OBJLAST);
}
} // namespace

void RegisterBoundedStrings(asIScriptEngine* engine)
{
    // The type must exist before anything below can name it. split and join also use the array
    // template, so that has to be registered on the engine earlier.
    engine->RegisterObjectType("string", sizeof(string), asOBJ_VALUE | asGetTypeTraits<string>());
    engine->RegisterStringFactory("string", &gConstants);
    engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f(const string &in)", asFUNCTION(CopyConstruct),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("string", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAssign(const string &in)", asFUNCTION(AssignString), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAddAssign(const string &in)", asFUNCTION(AddAssign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "bool opEquals(const string &in) const", asFUNCTION(Equals), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "int opCmp(const string &in) const", asFUNCTION(Compare), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "string opAdd(const string &in) const", asFUNCTION(Add), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "uint length() const", asFUNCTION(Length), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "void resize(uint)", asFUNCTION(ResizeString), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "bool isEmpty() const", asFUNCTION(IsEmpty), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "uint8 &opIndex(uint)", asFUNCTION(CharAt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "const uint8 &opIndex(uint) const", asFUNCTION(CharAt), asCALL_CDECL_OBJLAST);
    RegisterValueOperators<double>(engine, "double");
    RegisterValueOperators<float>(engine, "float");
    RegisterValueOperators<std::int64_t>(engine, "int64");
    RegisterValueOperators<std::uint64_t>(engine, "uint64");
    RegisterValueOperators<bool>(engine, "bool");
    engine->RegisterObjectMethod("string", "string substr(uint start = 0, int count = -1) const", asFUNCTION(Substring),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "int findFirst(const string &in, uint start = 0) const", asFUNCTION(FindFirst),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "int findFirstOf(const string &in, uint start = 0) const", asFUNCTION(FindFirstOf),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "int findFirstNotOf(const string &in, uint start = 0) const",
                                 asFUNCTION(FindFirstNotOf), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "int findLast(const string &in, int start = -1) const", asFUNCTION(FindLast),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "int findLastOf(const string &in, int start = -1) const", asFUNCTION(FindLastOf),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "int findLastNotOf(const string &in, int start = -1) const",
                                 asFUNCTION(FindLastNotOf), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "void insert(uint pos, const string &in other)", asFUNCTION(Insert),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "void erase(uint pos, int count = -1)", asFUNCTION(Erase), asCALL_CDECL_OBJLAST);
    engine->RegisterGlobalFunction("string formatInt(int64 val, const string &in options = \"\", uint width = 0)",
                                   asFUNCTION(FormatInt), asCALL_CDECL);
    engine->RegisterGlobalFunction("string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
                                   asFUNCTION(FormatUInt), asCALL_CDECL);
    engine->RegisterGlobalFunction(
        "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
        asFUNCTION(FormatFloat), asCALL_CDECL);
    engine->RegisterGlobalFunction("int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                   asFUNCTION(ParseInt), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                   asFUNCTION(ParseUInt), asCALL_CDECL);
    engine->RegisterGlobalFunction("double parseFloat(const string &in, uint &out byteCount = 0)", asFUNCTION(ParseFloat),
                                   asCALL_CDECL);
    engine->RegisterObjectMethod("string", "array<string>@ split(const string &in) const", asFUNCTION(Split),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterGlobalFunction("string join(const array<string> &in, const string &in)", asFUNCTION(Join), asCALL_CDECL);
}

} // namespace Velmor::AngelScriptEngine
