#include "Velmor/Serialization/Documents/CIniDataObject.h"

#include "Velmor/Serialization/Documents/CIniDocument.h"
#include "Velmor/System/Files/COutsideFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Velmor::Serialization
{
namespace
{

bool IsLineBlank(const char* first, const char* last)
{
    for (; first != last; ++first)
        if (*first != ' ' && *first != '\t')
            return false;
    return true;
}

// Every line must be blank, a comment, a section header or a key = value line. The INI
// library would skip anything else (and stop at a NUL byte) without a word, so such text is
// refused rather than half read.
bool IsWellFormedIni(const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        return false;
    std::size_t lineStart = 0;
    while (lineStart < text.size())
    {
        std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const char* first = text.data() + lineStart;
        const char* last = text.data() + lineEnd;
        while (first != last && (*first == ' ' || *first == '\t'))
            ++first;
        if (first != last && *first != ';' && *first != '#')
        {
            if (*first == '[')
            {
                const char* close = static_cast<const char*>(std::memchr(first, ']', last - first));
                if (close == nullptr || !IsLineBlank(close + 1, last))
                    return false;
            }
            else
            {
                const char* equals = static_cast<const char*>(std::memchr(first, '=', last - first));
                if (equals == nullptr || equals == first)
                    return false;
            }
        }
        lineStart = lineEnd + 1;
    }
    return true;
}

} // namespace

namespace Detail
{
CIniDocumentHolder::CIniDocumentHolder() : mHeldDocument(std::make_unique<CIniDocument>())
{
}

CIniDocumentHolder::~CIniDocumentHolder() = default;
} // namespace Detail

CIniDataObject::CIniDataObject(const char* rootName) : CIniBaseDataObject("", rootName, *mHeldDocument)
{
}

CIniDataObject::~CIniDataObject() = default;

bool CIniDataObject::LoadFile(const char* path)
{
    std::string text;
    if (path == nullptr || !System::ReadOutsideFile(path, System::EOutsideFile::Preset, text))
        return false;
    // A UTF-8 signature (the text is used as bytes anyway) is dropped also behind blank space:
    // kept there, it would begin the first key and be taken as a signature once saved and loaded.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text.compare(first, 3, "\xEF\xBB\xBF") == 0)
        text.erase(first, 3);
    const std::size_t start = 0;
    if (!IsWellFormedIni(text.substr(start)))
        return false;
    RemoveAll();
    // A repeated section adds its keys to the first one. An empty section name ("[]") stands for
    // the keys before any section, which are saved without a header: when there are none, the
    // empty section is dropped, or it would save as blank lines that load as nothing.
    CIniDocument& document = GetDocument();
    if (document.LoadData(text.data() + start, text.size() - start) < 0)
        return false;
    if (document.GetSectionSize("") == 0)
        document.Delete("", nullptr);
    return true;
}

bool CIniDataObject::SaveFile(const char* path) const
{
    if (path == nullptr)
        return false;
    std::string text;
    if (GetDocument().Save(text, /*addSignature*/ false) < 0)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace Velmor::Serialization
