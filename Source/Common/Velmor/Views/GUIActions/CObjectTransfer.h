#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/GUI/DragDrop.h"
#include "Velmor/System/Clipboard/IClipboard.h"
#include "Velmor/System/Clipboard/IClipboardData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Runtime
{
class IDynamicObject;
}

namespace Velmor::System
{
class CPathPolicy;
}

namespace Velmor::AppEngine::GUIActions
{

/** What an applicative type exchanges: plain text and file paths with other applications, the
    object's value through the object clipboard otherwise. */
constexpr const char* kTextApplicativeType = "system::text";
constexpr const char* kFilePathApplicativeType = "system::filepath";
/** The prefix of the object clipboard's item names and of an "Export" file's "data_type" check:
    followed by the object's kind id. */
constexpr const char* kObjectDataTypePrefix = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

/** The most an "Export" file or a pasted text may hold: both come from outside. */
constexpr std::int64_t kMaxImportBytes = std::int64_t{16} << 20;

/** What a paste or a drop reads of a clipboard: its items up to kMaxImportBytes; a larger one
    reads as absent. Writes are refused. */
class CBoundedClipboard final : public System::IClipboard
{
public:
    explicit CBoundedClipboard(System::IClipboard& clipboard) : mClipboard(clipboard) {}
    bool Clear() override { return false; }
    bool SetData(const void*, int, const char*) override { return false; }
    bool HasType(const char* typeName) override { return mClipboard.HasType(typeName); }
    int GetChangeCount() override { return mClipboard.GetChangeCount(); }
    std::unique_ptr<System::IClipboardData> GetData(const char* typeName) override
    {
        std::unique_ptr<System::IClipboardData> data = mClipboard.GetData(typeName);
        if (data != nullptr && data->GetSize() > kMaxImportBytes)
            return nullptr;
        return data;
    }
    std::unique_ptr<Containers::IConstValueIterator<const char*>> CreateTypesIterator() override
    {
        return mClipboard.CreateTypesIterator();
    }

private:
    System::IClipboard& mClipboard;
};

/** The object's kind id ("" for none of the kinds). */
std::string GetObjectKindId(const Runtime::IDynamicObject* object);

/** The applicative context of a data stream (the "ApplicativeContext" attribute), or none. */
class CApplicativeContext
{
public:
    explicit CApplicativeContext(const std::string& context);
    ~CApplicativeContext();
    CApplicativeContext(const CApplicativeContext&) = delete;
    CApplicativeContext& operator=(const CApplicativeContext&) = delete;
    /** What a data stream's SetContext takes; null without a context. */
    const void* Get() const;

private:
    struct CAttributes;
    CAttributes* mAttributes = nullptr;
};

/** Puts one model object's value on a clipboard, in the form its applicative type names. */
class CObjectDataProvider final : public GUI::IClipboardDataProvider
{
public:
    CObjectDataProvider(std::string copyContext, std::string applicativeType);
    std::vector<std::string> GetSupportedTypes() override;
    /** A null type: the provider's own. */
    bool SaveDataForType(System::IClipboard& clipboard, const char* dataType) override;
    void SetObject(Runtime::IDynamicObject* object);
    void Disconnect() { SetObject(nullptr); }

private:
    std::string mCopyContext;
    std::string mApplicativeType;
    Runtime::IDynamicObject* mObject = nullptr;
    std::string mDataTypeName;
};

/** Takes one model object's value back from a clipboard. A failed read leaves the object as it
    was; the model's "alive" parameter is 0 while the value is rebuilt. */
class CObjectDataReceiver final : public GUI::IClipboardDataReceiver
{
public:
    CObjectDataReceiver(std::string pasteContext, std::string applicativeType);
    std::vector<std::string> GetSupportedTypes() override;
    bool CanLoadData(System::IClipboard& clipboard) override;
    bool LoadData(System::IClipboard& clipboard) override;
    void SetObject(Runtime::IDynamicObject* object);
    void SetAliveParameter(DataModel::ICaptureParam* alive) { mAlive = alive; }
    void Disconnect()
    {
        SetObject(nullptr);
        mAlive = nullptr;
    }

private:
    bool LoadText(System::IClipboard& clipboard);
    bool LoadFile(System::IClipboard& clipboard);

    std::string mPasteContext;
    std::string mApplicativeType;
    DataModel::ICaptureParam* mAlive = nullptr;
    Runtime::IDynamicObject* mObject = nullptr;
    std::string mDataTypeName;
};

/** Reads an "Export" file (or the object's own file format) into one model object. */
class CObjectFileLoader final
{
public:
    CObjectFileLoader(std::string applicativeType, std::string loadContext);
    void SetObject(Runtime::IDynamicObject* object) { mObject = object; }
    void SetAliveParameter(DataModel::ICaptureParam* alive) { mAlive = alive; }
    Runtime::IDynamicObject* GetObject() const { return mObject; }
    void Disconnect()
    {
        mObject = nullptr;
        mAlive = nullptr;
    }
    /** False, the object as it was, for a file that is missing, too large, not a regular file,
        does not parse, is of another applicative type or object kind, or whose content does not
        read. With a policy the file is opened under its read check. */
    bool LoadFile(const char* path, const System::CPathPolicy* policy = nullptr);

private:
    std::string mApplicativeType;
    std::string mLoadContext;
    Runtime::IDynamicObject* mObject = nullptr;
    DataModel::ICaptureParam* mAlive = nullptr;
};

/** Writes the object's value as an "Export" file; false (and no file written) when a value
    cannot be written or the file cannot be saved. */
bool SaveExportFile(const Runtime::IDynamicObject& object, const std::string& applicativeType,
                    const std::string& saveContext, const char* path);

enum class ESaveResult
{
    Saved,
    Refused, // the policy refused the path: nothing was opened
    Failed
};
/** SaveExportFile with the file opened for writing under the policy, on a descriptor. */
ESaveResult SaveExportFile(const Runtime::IDynamicObject& object, const std::string& applicativeType,
                           const std::string& saveContext, const char* path, const System::CPathPolicy& policy);

} // namespace Velmor::AppEngine::GUIActions
