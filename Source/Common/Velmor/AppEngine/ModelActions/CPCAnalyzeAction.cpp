/*
 * Gathers one row of numbers from each accepted XML file, runs the principal component analysis on
 * the rows and writes the outcome to objects of the model. ConnectToModel looks up those objects;
 * Execute resets the table, feeds files to ReadFile from a listed collection or through
 * ScanFolder, computes, sets the property and calls Publish. mNames and mPaths grow only together
 * with the table, so entry i of each belongs to row i; they are emptied again after Publish. Files
 * are read through mPolicy, which Execute makes anew for each run.
 */
#include "Velmor/AppEngine/ModelActions/CPCAnalyzeAction.h"

#include "Velmor/AppEngine/ModelActions/ConnectObject.h"
#include "Velmor/AppEngine/ModelActions/SandboxedFolders.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Groups/ICollectionItem.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"

#include <tinyxml2.h>

#include <locale>
#include <sstream>

namespace Velmor::AppEngine::ModelActions
{

namespace
{

std::string NormalizedPath(const std::string& path)
{
    System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetPath();
}

std::string JoinedPath(const std::string& folder, const std::string& name)
{
    System::CFilePath joined(folder.c_str());
    joined.Append(name.c_str());
    return joined.GetPath();
}

// Empty pieces are kept, so positions in one list still match those in another: "a;;b" gives three
// items. An empty text gives none.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    for (std::size_t start = 0;;)
    {
        const std::size_t end = text.find(';', start);
        items.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

// The classic locale makes the point the decimal separator whatever the global locale is. "0.5 dB"
// gives 0.5, and text that does not start with a number gives 0.
double ReadNumber(const char* text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0.0;
    if (!(stream >> value))
        return 0.0;
    return value;
}

// Null when the item, the named object or the interface is missing; SetString and SetNumber then
// do nothing.
template <class T>
T* SubObject(DataModel::ICollection& collection, int index, const char* name)
{
    DataModel::ICollectionItem* item = collection.GetItem(index);
    Runtime::IDynamicObject* object = item != nullptr ? item->GetObject(name) : nullptr;
    return object != nullptr ? Runtime::QueryInterfaceAs<T>(*object) : nullptr;
}

void SetString(DataModel::ICaptureString* string, const std::string& value)
{
    if (string == nullptr)
        return;
    string->BeginCapture();
    string->SetValue(value.c_str());
    string->EndCapture();
}

void SetNumber(DataModel::ICaptureParam* param, double value)
{
    if (param == nullptr)
        return;
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
}

std::string Fixed(double value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed);
    stream.precision(20);
    stream << value;
    return stream.str();
}

} // namespace

// Only the property is required. The other objects may stay null, and the code that uses them
// checks for that.
bool CPCAnalyzeAction::ConnectToModel(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    const CSettings& s = mSettings;
    mProperty = ConnectObject<DataModel::ICaptureCustomProperty>(model, s.propertyId, "property", log);
    if (!s.resultsStringId.empty())
        mResults = ConnectObject<DataModel::ICaptureString>(model, s.resultsStringId, "string", log);
    if (!s.wildcardsStringId.empty())
        mWildcards = ConnectObject<DataModel::IConstCaptureString>(model, s.wildcardsStringId, "string", log);
    if (!s.accuracyParamId.empty())
        mAccuracy = ConnectObject<DataModel::ICaptureParam>(model, s.accuracyParamId, "param", log);
    if (!s.currentFileStringId.empty())
        mCurrentFile = ConnectObject<DataModel::ICaptureString>(model, s.currentFileStringId, "string", log);
    mParams.clear();
    // A parameter that is not found keeps its place as null, so index h still pairs with path h in
    // ReadFile and the number of variables is unchanged.
    for (const std::string& id : s.paramIds)
        mParams.push_back(ConnectObject<DataModel::IConstCaptureParam>(model, id, "parameter", log));
    if (!s.filesCollectionId.empty())
    {
        mFiles = ConnectObject<DataModel::ICollection>(model, s.filesCollectionId, "collection", log);
        if (mFiles == nullptr)
            (void)model.FindObject((s.filesCollectionId + "[].path").c_str());
    }
    if (!s.resultsCollectionId.empty())
    {
        mResultItems = ConnectObject<DataModel::ICollection>(model, s.resultsCollectionId, "collection", log);
        if (mResultItems == nullptr)
            for (const char* sub : {"[].name", "[].x", "[].y"})
                (void)model.FindObject((s.resultsCollectionId + sub).c_str());
    }
    return mProperty != nullptr;
}

void CPCAnalyzeAction::DisconnectFromModel()
{
    mProperty = nullptr;
    mResults = nullptr;
    mWildcards = nullptr;
    mAccuracy = nullptr;
    mCurrentFile = nullptr;
    mParams.clear();
    mFiles = nullptr;
    mResultItems = nullptr;
}

// Recurses with the path relative to root, since that is what ReadFile matches against the
// wildcards and stores for the row. A folder that cannot be listed is skipped, and only for the
// root is LogRefusal called.
void CPCAnalyzeAction::ScanFolder(const std::string& root, const std::string& relativeFolder)
{
    std::vector<System::CPathPolicy::SEntry> entries;
    if (!ListSortedFolder(mPolicy, JoinedPath(root, relativeFolder), 0, entries))
    {
        if (relativeFolder.empty())
            LogRefusal(root);
        return;
    }
    for (const System::CPathPolicy::SEntry& entry : entries)
    {
        if (entry.folder)
            ScanFolder(root, JoinedPath(relativeFolder, entry.name));
        else
            ReadFile(&root, NormalizedPath(JoinedPath(relativeFolder, entry.name)));
    }
}

// Called after a failed read or listing, so it asks the policy again: a path that is allowed but
// could not be read gives no warning. mRefused holds the paths already reported, and Execute does
// not empty it, so a second run does not repeat the message.
void CPCAnalyzeAction::LogRefusal(const std::string& path)
{
    std::string resolved;
    if (mPolicy.Check(path, System::CPathPolicy::EAccess::Read, resolved) || !mRefused.insert(path).second)
        return;
    System::CPathPolicy::LogRefusal(GetMessageLog(),
                                    "Warning: PCAnalyze refused '" + path +
                                        "': model actions read only the package and user data folders");
}

// Adds one row or nothing. root is null for a listed file, whose relative path is resolved against
// the root folders; a scanned file is joined to its root.
void CPCAnalyzeAction::ReadFile(const std::string* root, const std::string& path)
{
    if (!mSettings.wildcards.empty())
    {
        bool accepted = false;
        for (const std::string& pattern : Split(mSettings.wildcards))
            if ((accepted = Core::MatchWildcard(path.c_str(), pattern.c_str(), false, 0)))
                break;
        if (!accepted)
            return;
    }
    if (mSettings.paramPaths.empty())
        return;
    std::string full = path;
    if (root != nullptr)
        full = JoinedPath(*root, path);
    else
    {
        System::CFilePath resolved(path.c_str());
        if (!resolved.IsAbsolute())
            (void)System::ResolvePathInFolders(mSettings.roots, resolved, true, -1);
        full = resolved.GetPath();
    }
    std::string text;
    std::string resolved;
    if (!mPolicy.ReadFile(full, kMaxFileBytes, text, resolved))
    {
        LogRefusal(full);
        return;
    }
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
        return;
    const std::vector<std::string> paramPaths = Split(mSettings.paramPaths);
    std::vector<double> row;
    for (std::size_t h = 0; h < paramPaths.size(); ++h)
    {
        const std::string& entry = paramPaths[h];
        if (entry.empty())
            continue;
        // The path starts below the root element, whose name is not part of it, and its last piece
        // names an attribute. For "osc/filter/cutoff" the loop enters osc, then filter, and start
        // ends at 11, where cutoff begins. A missing element ends the walk and leaves the
        // attribute null.
        const tinyxml2::XMLElement* element = document.RootElement();
        std::size_t start = 0;
        std::size_t slash = entry.find('/');
        for (; slash != std::string::npos && element != nullptr; slash = entry.find('/', start))
        {
            element = element->FirstChildElement(entry.substr(start, slash - start).c_str());
            start = slash + 1;
        }
        const char* attribute = element != nullptr ? element->Attribute(entry.substr(start).c_str()) : nullptr;
        const DataModel::IConstCaptureParam* param = h < mParams.size() ? mParams[h] : nullptr;
        double value = 0.0;
        if (attribute != nullptr)
            value = ReadNumber(attribute);
        else if (param != nullptr)
            value = param->GetInfo().GetDefaultValue();
        // Positions put parameters of different ranges on a common scale; as raw values, the one
        // with the widest spread would weigh most in the scatter matrix.
        if (param != nullptr)
            value = param->GetInfo().GetPositionMapper()->ValueToPosition(value);
        row.resize(h + 1, value);
    }
    // Each path needs its parameter: with three paths and two parameters no file gives a row.
    if (row.size() != paramPaths.size() || static_cast<int>(row.size()) != mValue.GetModel().GetVariablesCount())
        return;
    mValue.GetModel().AddValues(row.data());
    System::CFilePath file(path.c_str());
    char* name = file.GetFileNameWithoutExtension();
    mNames.emplace_back(name != nullptr ? name : "");
    delete[] name;
    if (mCurrentFile != nullptr)
        mFullPaths.push_back(full);
    mPaths.push_back(path);
}

void CPCAnalyzeAction::Execute()
{
    if (mProperty == nullptr)
        return;
    CPCAModel& model = mValue.GetModel();
    // Needed although SetVariablesCount clears too: with an unchanged count that returns early,
    // and the last run's rows would stay.
    model.Clear();
    model.SetVariablesCount(static_cast<int>(mParams.size()));
    mNames.clear();
    mPaths.clear();
    mFullPaths.clear();
    mPolicy = MakeReadPolicy();
    // The string's value replaces the wildcards in the settings and stays there after this run.
    if (mWildcards != nullptr)
    {
        const char* value = mWildcards->GetValue();
        mSettings.wildcards = NormalizedPath(value != nullptr ? value : "");
    }
    // A connected collection rules out the folder scan, even when it is empty; the roots then
    // serve only to resolve relative paths.
    if (mFiles != nullptr)
    {
        for (int i = 0; i < mFiles->GetCount(); ++i)
            if (auto* path = SubObject<DataModel::IConstCaptureString>(*mFiles, i, "path"))
                ReadFile(nullptr, NormalizedPath(path->GetValue() != nullptr ? path->GetValue() : ""));
    }
    else
    {
        for (const System::CFilePath& root : mSettings.roots)
            ScanFolder(root.GetPath(), "");
    }
    // Done before the value is handed on and before Publish reads the results. The map of mValue
    // is not built here; Clone builds one for its copy.
    model.Compute();
    mProperty->SetValue(mValue);
    Publish();
    mNames.clear();
    mPaths.clear();
    mFullPaths.clear();
}

void CPCAnalyzeAction::Publish()
{
    const CPCAModel& model = mValue.GetModel();
    const int k = model.GetColumnCount();
    const int n = model.GetRowCount();
    // The share of variance is taken as a position: 0.9 sets the parameter to the value that its
    // mapper gives for 0.9.
    if (mAccuracy != nullptr)
        SetNumber(mAccuracy, mAccuracy->GetInfo().GetPositionMapper()->PositionToValue(model.GetExplainedVariance(2)));
    const std::vector<double> projection = model.GetNormalizedProjection();
    // Column-major: with n = 10, row 3 of column 2 is at 2 * 10 + 3 = 23. Without rows the
    // projection is empty, and the loops below do not run.
    auto at = [&](int row, int column) { return projection[static_cast<std::size_t>(column * n + row)]; };
    auto nameOf = [&](int row) {
        return row < static_cast<int>(mNames.size()) ? mNames[static_cast<std::size_t>(row)] : std::string();
    };
    if (mResults != nullptr)
    {
        std::string text;
        text.reserve(static_cast<std::size_t>(n) * 50);
        if (k >= 2)
            for (int i = 0; i < n; ++i)
                text += nameOf(i) + ";" + Fixed(at(i, k - 1)) + ";" + Fixed(at(i, k - 2)) + "\n";
        SetString(mResults, text);
    }
    if (mResultItems != nullptr)
    {
        (void)mResultItems->SetCount(k >= 2 ? n : 0);
        // The count is read back, so a collection that holds fewer items than asked for is not
        // overrun.
        for (int i = 0; k >= 2 && i < mResultItems->GetCount() && i < n; ++i)
        {
            SetString(SubObject<DataModel::ICaptureString>(*mResultItems, i, "name"), nameOf(i));
            SetNumber(SubObject<DataModel::ICaptureParam>(*mResultItems, i, "x"), at(i, k - 1));
            SetNumber(SubObject<DataModel::ICaptureParam>(*mResultItems, i, "y"), at(i, k - 2));
        }
    }
    if (mCurrentFile != nullptr && !mFullPaths.empty())
    {
        mCurrentFile->BeginCapture();
        // The paths are set in row order inside one capture, so the last row's file comes last.
        for (const std::string& full : mFullPaths)
            mCurrentFile->SetValue(full.c_str());
        mCurrentFile->EndCapture();
    }
    // Each listed item adds at most one path, so equal counts mean that none was dropped and the
    // list can stay. Otherwise it is rewritten with the accepted paths in row order.
    if (mFiles != nullptr && mFiles->GetCount() != static_cast<int>(mPaths.size()))
    {
        (void)mFiles->SetCount(static_cast<int>(mPaths.size()));
        for (int i = 0; i < mFiles->GetCount() && i < static_cast<int>(mPaths.size()); ++i)
            SetString(SubObject<DataModel::ICaptureString>(*mFiles, i, "path"), mPaths[static_cast<std::size_t>(i)]);
    }
}

// A missing attribute reads as empty text, and ConnectToModel skips the optional objects whose id
// is empty. param_paths stays unsplit until ReadFile.
ICustomAction* CPCAnalyzeActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    auto text = [&](const char* name) {
        const char* value = attributes.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    CPCAnalyzeAction::CSettings settings;
    settings.propertyId = text("property_id");
    settings.resultsStringId = text("results_string_id");
    settings.filesCollectionId = text("io_files_collection_id");
    settings.resultsCollectionId = text("results_collection_id");
    settings.paramIds = Split(text("param_ids"));
    settings.paramPaths = text("param_paths");
    System::AppendFolderList(settings.roots, NormalizedPath(text("root_path")).c_str(), ';');
    settings.wildcards = NormalizedPath(text("wildcards"));
    settings.wildcardsStringId = text("wildcards_string_id");
    settings.accuracyParamId = text("accuracy_param_id");
    settings.currentFileStringId = text("current_file_path_string_id");
    return new CPCAnalyzeAction(std::move(settings));
}

} // namespace Velmor::AppEngine::ModelActions
