/*
 * Moves the value of one model object to and from clipboards and "Export" XML files. The
 * applicative type picks the clipboard form: plain text, a file path, or the serialized value
 * under "content". SetObject comes first, since it also fixes the data type name that the provider
 * and receiver announce. Clipboard reads and Export files end in RebuildValue, which groups the
 * change as one edit, holds "alive" at 0 and brings the old value back after a failure. Saving
 * builds the whole document in memory before a file is touched.
 */
#include "Velmor/Views/GUIActions/CObjectTransfer.h"

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/DataModel/IFileLoader.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/IDeSerialize.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IValueSerializable.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/COutsideFile.h"
#include "Velmor/System/Files/CPathPolicy.h"
#include "Velmor/System/Clipboard/IClipboard.h"
#include "Velmor/System/Clipboard/IClipboardData.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace Velmor::AppEngine::GUIActions
{

namespace
{

constexpr const char* kContentName = "content";

/** The object's value under "content". */
class CContentWriter final : public Serialization::ISerialize
{
public:
    explicit CContentWriter(const Serialization::IValueSerialize& value) : mValue(value) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        Serialization::CWriteDataStreamAttribute holder(stream, kContentName);
        return mValue.SerializeValue(holder);
    }

private:
    const Serialization::IValueSerialize& mValue;
};

/** Reads "content" into the value; the answer of the value's reader. */
class CContentReader final : public Serialization::IDeSerialize
{
public:
    explicit CContentReader(Serialization::IValueDeSerialize& value) : mValue(value) {}
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const Serialization::CReadDataStreamAttribute holder(stream, kContentName);
        return mValue.DeSerializeValue(holder);
    }

private:
    Serialization::IValueDeSerialize& mValue;
};

/** The object as one user edit whose value is rebuilt by read: "alive" is 0 meanwhile, and a
    read that fails puts the value back as it was (a reader may reset it before it fails). */
template <class Read>
bool RebuildValue(Runtime::IDynamicObject& object, DataModel::ICaptureParam* alive, Read&& read)
{
    auto* capture = Runtime::QueryInterfaceAs<Core::ICapture>(object);
    if (capture != nullptr)
        capture->BeginCapture();
    // Remembered so that an "alive" that was already 0, or was not given, is not raised
    // afterwards.
    const bool wasAlive = alive != nullptr && alive->GetValue() != 0.0;
    if (wasAlive)
        alive->SetValue(0.0);

    // The backup is taken before read runs, because read works on the object in place and may
    // overwrite the old value.
    Serialization::CMemDataObject before;
    const auto* serializer = Runtime::QueryInterfaceAs<Serialization::IValueSerialize>(object);
    const bool saved = serializer != nullptr && CContentWriter(*serializer).SerializeTo(before);
    const bool result = read();
    // Only a backup that was written in full is read back. The answer stays false even when the
    // restore works, so the caller still learns of the failed read.
    if (!result && saved)
        if (auto* deserializer = Runtime::QueryInterfaceAs<Serialization::IValueSerializable>(object))
        {
            CContentReader restore(*deserializer);
            (void)restore.DeSerializeFrom(before);
        }

    // Raised only after the value is settled, read or restored, and before EndCapture, so that
    // both switches of "alive" lie inside the captured edit.
    if (wasAlive)
        alive->SetValue(1.0);
    if (capture != nullptr)
        capture->EndCapture();
    return result;
}

std::string ObjectDataType(const std::string& kindId)
{
    return std::string(kObjectDataTypePrefix) + kindId;
}

// The name under which provider and receiver announce themselves. For objects it is wrapped from
// the same two strings that Copy and HasObject get, the prefixed kind id and the applicative type,
// so both places have to change together.
std::string DataTypeName(const std::string& applicativeType, const Runtime::IDynamicObject* object)
{
    if (applicativeType == kTextApplicativeType)
        return GUI::GetTextClipboardFormat();
    if (applicativeType == kFilePathApplicativeType)
        return GUI::GetFileClipboardFormat();
    Core::CCharString name;
    Serialization::CObjectClipboard::WrapClipboardText(ObjectDataType(GetObjectKindId(object)).c_str(),
                                                       applicativeType.c_str(), name);
    return name.GetString();
}

const char* NullWhenEmpty(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

// A null id becomes an empty string, so callers can compare and join it without a null test.
std::string GetObjectKindId(const Runtime::IDynamicObject* object)
{
    const char* id = DataModel::GetModelObjectTypeInfo(object);
    return id != nullptr ? id : "";
}

struct CApplicativeContext::CAttributes
{
    Containers::CNamedAttributes attributes;
};

CApplicativeContext::CApplicativeContext(const std::string& context)
{
    if (context.empty())
        return;
    mAttributes = new CAttributes;
    mAttributes->attributes.SetValue("ApplicativeContext", context.c_str());
}

CApplicativeContext::~CApplicativeContext()
{
    delete mAttributes;
}

const void* CApplicativeContext::Get() const
{
    if (mAttributes == nullptr)
        return nullptr;
    // The conversion to the interface comes before the one to void*, which drops the type: a void*
    // may only be cast back to the pointer type it was made from, and a base can lie at another
    // address than the whole object.
    const Containers::IConstNamedAttributes* attributes = &mAttributes->attributes;
    return attributes;
}

// --- provider

CObjectDataProvider::CObjectDataProvider(std::string copyContext, std::string applicativeType)
    : mCopyContext(std::move(copyContext)), mApplicativeType(std::move(applicativeType))
{
}

std::vector<std::string> CObjectDataProvider::GetSupportedTypes()
{
    return {mDataTypeName};
}

// The kind id can be part of the name, so object and name are set together to stay in step.
void CObjectDataProvider::SetObject(Runtime::IDynamicObject* object)
{
    mObject = object;
    mDataTypeName = DataTypeName(mApplicativeType, object);
}

bool CObjectDataProvider::SaveDataForType(System::IClipboard& clipboard, const char* dataType)
{
    if (mObject == nullptr || (dataType != nullptr && mDataTypeName != dataType))
        return false;
    if (mApplicativeType == kTextApplicativeType)
    {
        // The string interface is tried before the parameter, so an object that has both is copied
        // as its text.
        if (const auto* text = Runtime::QueryInterfaceAs<DataModel::IConstCaptureString>(*mObject))
            return GUI::SetClipboardText(clipboard, text->GetValue());
        if (const auto* param = Runtime::QueryInterfaceAs<DataModel::IConstCaptureParam>(*mObject))
        {
            const DataModel::Objects::IParamValueToText* converter = param->GetInfo().GetValueToText();
            if (converter == nullptr)
                return false;
            char* text = nullptr;
            converter->ValueToText(text, param->GetValue());
            // The array from ValueToText is freed here with delete[]. A pointer left null puts an
            // empty text on the clipboard and is not treated as a failure.
            const std::unique_ptr<char[]> owned(text);
            return GUI::SetClipboardText(clipboard, owned != nullptr ? owned.get() : "");
        }
        return false;
    }
    if (mApplicativeType == kFilePathApplicativeType)
    {
        if (const auto* text = Runtime::QueryInterfaceAs<DataModel::IConstCaptureString>(*mObject))
            return GUI::SetClipboardFile(clipboard, text->GetValue());
        return false;
    }
    const auto* serializer = Runtime::QueryInterfaceAs<Serialization::IValueSerialize>(*mObject);
    if (serializer == nullptr)
        return false;
    Serialization::CObjectClipboard objects(clipboard);
    // Get points into this local, so it has to stay in scope until Copy has returned.
    const CApplicativeContext context(mCopyContext);
    objects.SetContext(context.Get());
    return objects.Copy(CContentWriter(*serializer), ObjectDataType(GetObjectKindId(mObject)).c_str(),
                        mApplicativeType.c_str());
}

// --- receiver

CObjectDataReceiver::CObjectDataReceiver(std::string pasteContext, std::string applicativeType)
    : mPasteContext(std::move(pasteContext)), mApplicativeType(std::move(applicativeType))
{
}

std::vector<std::string> CObjectDataReceiver::GetSupportedTypes()
{
    return {mDataTypeName};
}

void CObjectDataReceiver::SetObject(Runtime::IDynamicObject* object)
{
    mObject = object;
    mDataTypeName = DataTypeName(mApplicativeType, object);
}

// Asks the clipboard directly, without the size bound of LoadData, so true is no promise that the
// item will load.
bool CObjectDataReceiver::CanLoadData(System::IClipboard& clipboard)
{
    if (mApplicativeType == kTextApplicativeType)
        return GUI::ClipboardHasText(clipboard);
    if (mApplicativeType == kFilePathApplicativeType)
        return GUI::ClipboardHasFile(clipboard);
    Serialization::CObjectClipboard objects(clipboard);
    const CApplicativeContext context(mPasteContext);
    objects.SetContext(context.Get());
    return objects.HasObject(ObjectDataType(GetObjectKindId(mObject)).c_str(), mApplicativeType.c_str());
}

bool CObjectDataReceiver::LoadText(System::IClipboard& clipboard)
{
    std::string text;
    if (!GUI::GetClipboardText(clipboard, text))
        return false;
    if (auto* string = Runtime::QueryInterfaceAs<DataModel::ICaptureString>(*mObject))
    {
        string->SetValue(text.c_str());
        return true;
    }
    if (auto* param = Runtime::QueryInterfaceAs<DataModel::ICaptureParam>(*mObject))
    {
        const DataModel::Objects::IParamValueToText* converter = param->GetInfo().GetValueToText();
        double value = 0.0;
        // A text that does not convert returns before SetValue, so the parameter never sees the
        // 0.0 that value starts with.
        if (converter == nullptr || !converter->TextToValue(text.c_str(), value))
            return false;
        param->SetValue(value);
        return true;
    }
    return false;
}

bool CObjectDataReceiver::LoadFile(System::IClipboard& clipboard)
{
    std::string path;
    if (!GUI::GetClipboardFile(clipboard, path))
        return false;
    auto* string = Runtime::QueryInterfaceAs<DataModel::ICaptureString>(*mObject);
    if (string == nullptr)
        return false;
    string->SetValue(path.c_str());
    return true;
}

bool CObjectDataReceiver::LoadData(System::IClipboard& source)
{
    if (mObject == nullptr)
        return false;
    // An item of exactly 16 << 20 = 16777216 bytes gets through; with one byte more GetData
    // answers null.
    CBoundedClipboard clipboard(source);
    // The early returns below leave only the lambda, so after a failure the edit is still closed,
    // a saved backup restored and "alive" raised again.
    return RebuildValue(*mObject, mAlive, [&] {
        if (mApplicativeType == kTextApplicativeType)
            return LoadText(clipboard);
        if (mApplicativeType == kFilePathApplicativeType)
            return LoadFile(clipboard);
        auto* deserializer = Runtime::QueryInterfaceAs<Serialization::IValueSerializable>(*mObject);
        if (deserializer == nullptr)
            return false;
        Serialization::CObjectClipboard objects(clipboard);
        const CApplicativeContext context(mPasteContext);
        objects.SetContext(context.Get());
        CContentReader reader(*deserializer);
        return objects.Paste(reader, ObjectDataType(GetObjectKindId(mObject)).c_str(),
                             NullWhenEmpty(mApplicativeType));
    });
}

// --- files

CObjectFileLoader::CObjectFileLoader(std::string applicativeType, std::string loadContext)
    : mApplicativeType(std::move(applicativeType)), mLoadContext(std::move(loadContext))
{
}

bool CObjectFileLoader::LoadFile(const char* path, const System::CPathPolicy* policy)
{
    if (mObject == nullptr || path == nullptr || *path == '\0')
        return false;
    // An object with a file format of its own gets the path first; if it declines, the same file
    // is tried as an Export document.
    if (auto* loader = Runtime::QueryInterfaceAs<DataModel::IFileLoader>(*mObject); loader && loader->LoadFile(path))
        return true;

    // Read whole from one descriptor, a regular file within the bound, before it is parsed.
    System::COutsideFile file = policy != nullptr ? System::COutsideFile::Open(*policy, path, System::EOutsideFile::Object)
                                                  : System::COutsideFile::Open(path, System::EOutsideFile::Object);
    std::string text;
    // The size is tested before reading, so that a huge file is not loaded, and again on the text,
    // as a file can grow in between.
    if (file.GetSize() > kMaxImportBytes || !file.ReadAll(text) || static_cast<std::int64_t>(text.size()) > kMaxImportBytes)
        return false;
    Serialization::CXmlDataObject document("Export");
    const CApplicativeContext context(mLoadContext);
    document.SetContext(context.Get());
    if (!document.Parse(text.data(), static_cast<std::int64_t>(text.size())))
        return false;

    // This check and the next are skipped when the document has no such entry or this side has
    // nothing to compare. With type "a" set here, a file that says "b" is turned down, while one
    // without the entry passes. Both run before RebuildValue, so a mismatch opens no edit and
    // leaves "alive" as it is.
    char* stored = nullptr;
    if (document.ReadString("applicative_type", stored))
    {
        const std::unique_ptr<char[]> owned(stored);
        if (!mApplicativeType.empty() && mApplicativeType != (owned ? owned.get() : ""))
            return false;
    }
    // The pointer may still hold the array that owned has just freed; without the reset, a
    // ReadString that left it alone could have it freed twice.
    stored = nullptr;
    const std::string kindId = GetObjectKindId(mObject);
    if (document.ReadString("data_type", stored))
    {
        const std::unique_ptr<char[]> owned(stored);
        if (!kindId.empty() && kindId != (owned ? owned.get() : ""))
            return false;
    }
    auto* deserializer = Runtime::QueryInterfaceAs<Serialization::IValueSerializable>(*mObject);
    if (deserializer == nullptr)
        return false;
    return RebuildValue(*mObject, mAlive, [&] {
        CContentReader reader(*deserializer);
        return reader.DeSerializeFrom(document);
    });
}

namespace
{
// The "Export" document of the object; false when a value cannot be written.
bool MakeExportDocument(const Runtime::IDynamicObject& object, const std::string& applicativeType,
                        const std::string& saveContext, Serialization::CXmlDataObject& document)
{
    const auto* serializer = Runtime::QueryInterfaceAs<Serialization::IValueSerialize>(object);
    if (serializer == nullptr)
        return false;
    const CApplicativeContext context(saveContext);
    document.SetContext(context.Get());
    Serialization::CWriteDataStreamAttribute content(document, kContentName);
    // The chain stops at the first write that fails. The data_type entry is the bare kind id,
    // without the clipboard prefix, because CObjectFileLoader::LoadFile compares it with
    // GetObjectKindId as it stands.
    return document.WriteString("applicative_type", applicativeType.c_str()) &&
           document.WriteString("data_type", GetObjectKindId(&object).c_str()) && serializer->SerializeValue(content);
}
} // namespace

bool SaveExportFile(const Runtime::IDynamicObject& object, const std::string& applicativeType,
                    const std::string& saveContext, const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    Serialization::CXmlDataObject document("Export");
    // SaveFile runs only once the document is complete, so a value that cannot be written leaves
    // an existing file at path untouched.
    return MakeExportDocument(object, applicativeType, saveContext, document) && document.SaveFile(path);
}

ESaveResult SaveExportFile(const Runtime::IDynamicObject& object, const std::string& applicativeType,
                           const std::string& saveContext, const char* path, const System::CPathPolicy& policy)
{
    if (path == nullptr || *path == '\0')
        return ESaveResult::Failed;
    // Built before the open, because O_TRUNC empties an existing file at once.
    Serialization::CXmlDataObject document("Export");
    if (!MakeExportDocument(object, applicativeType, saveContext, document))
        return ESaveResult::Failed;
    std::string resolved;
    const int fd = policy.Open(path, System::CPathPolicy::EAccess::Write, O_WRONLY | O_CREAT | O_TRUNC, resolved);
    // An empty resolved path marks a refusal by the policy; otherwise the path was accepted but
    // could not be opened.
    if (fd < 0)
        return resolved.empty() ? ESaveResult::Refused : ESaveResult::Failed;
    // Once fdopen succeeds the stream owns the descriptor and fclose closes both; after a failure
    // the descriptor still has to be closed separately.
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr)
    {
        ::close(fd);
        return ESaveResult::Failed;
    }
    const bool written = document.SaveFile(file);
    // fclose stands first so that it runs even when the write failed; with the operands swapped, a
    // false written would leave the stream open. Its own answer counts too, because buffered data
    // may be written only then, and a full disk can show up here.
    return std::fclose(file) == 0 && written ? ESaveResult::Saved : ESaveResult::Failed;
}

} // namespace Velmor::AppEngine::GUIActions
