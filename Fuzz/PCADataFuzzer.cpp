// Stored principal-component values: a record (counts and table bytes) decoded from the input is
// read; a value that reads must write, read back into a fresh value and compare equal, and its
// map must answer Synthesize and Project at positions from the input (finite ones or -1) without
// leaving the box's numbers. A refused record must leave the value as it was. The rest of the input
// is parameter paths and two XML files that "PCAnalyze" reads into a model's property.
#include "Support/CByteReader.h"
#include "Support/CTemporaryFile.h"
#include "Support/FuzzHarness.h"
#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace Velmor;
using AppEngine::ModelActions::CPCADataPropertyValue;

namespace
{

double Position(Fuzz::CByteReader& reader)
{
    const std::uint8_t kind = reader.Byte();
    if (kind % 3 == 0)
        return -1.0;
    if (kind % 3 == 1)
        return reader.Byte() / 255.0;
    const double value = reader.Value<double>();
    return std::isfinite(value) ? value : 0.5;
}

std::string AttributeText(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '\'': escaped += "&apos;"; break;
        case '"': escaped += "&quot;"; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20)
                escaped += c;
        }
    }
    return escaped;
}

/** PCAnalyze over the two files with the paths given; the stored value must read back. */
void Analyze(Fuzz::CByteReader& reader)
{
    std::vector<std::string> parts(3);
    for (std::string& part : parts)
        for (std::uint8_t byte = reader.Byte(); byte != 0 && part.size() < 4096; byte = reader.Byte())
            part += static_cast<char>(byte);
    Fuzz::CTemporaryFile first("pca-1.xml");
    Fuzz::CTemporaryFile second("pca-2.xml");
    // The analysis reads only the folders of outside input: the temporary folder stands for them.
    System::CPathPolicy::SetOutsideInputFolders(std::filesystem::temp_directory_path().string(), "");
    if (!first.Write(parts[1].data(), parts[1].size()) || !second.Write(parts[2].data(), parts[2].size()))
        return;
    const std::string model =
        std::string("<MODEL><PROPERTY id='pca'/><PARAM id='a' max='10'/><PARAM id='b'/>") +
        "<PARAM id='c' min='-5' max='5'/><COLLECTION id='F' count='2'><STRING id='$item_id$.path'/>"
        "</COLLECTION><ACTION type='PCAnalyze' id='go' property_id='pca' param_ids='a;b;c' "
        "io_files_collection_id='F' param_paths='" +
        AttributeText(parts[0]) + "'/></MODEL>";
    Fuzz::CTemporaryFile file("pca.model");
    if (!file.Write(model.data(), model.size()))
        return;
    System::ITimerProvider* noTimer = nullptr;
    System::IThreadInvoker* noInvoker = nullptr;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel skin(noTimer, noInvoker, nullptr, &log);
    AppEngine::CSkinParser parser(&log);
    {
        AppEngine::CSkinModelFactory factory(&log, &parser, &skin, nullptr);
        // Paths the markup cannot carry (a '$' names a variable) fail the build: nothing to analyse.
        if (!factory.ParseModel(file.GetPath(), false))
            return;
    }
    auto find = [&](const char* id) { return skin.GetObjects().GetObject(id); };
    for (int i = 0; i < 2; ++i)
    {
        auto* object = find(i == 0 ? "F[0].path" : "F[1].path");
        if (auto* path = object != nullptr ? Runtime::QueryInterfaceAs<DataModel::ICaptureString>(*object) : nullptr)
            path->SetValue(i == 0 ? first.GetPath() : second.GetPath());
    }
    Runtime::IDynamicObject* go = find("go");
    Runtime::IDynamicObject* pca = find("pca");
    if (go == nullptr || pca == nullptr)
        Fuzz::Fail("PCAData", "the analysis model lacks its action or property");
    if (auto* action = Runtime::QueryInterfaceAs<DataModel::Objects::IConstAction>(*go))
        action->Execute();
    const auto* property = Runtime::QueryInterfaceAs<DataModel::ICaptureCustomProperty>(*pca);
    const auto* value =
        static_cast<const CPCADataPropertyValue*>(property->GetValue().QueryInterface(CPCADataPropertyValue::ClassId));
    if (value == nullptr)
        return;
    Serialization::CMemDataObject written;
    CPCADataPropertyValue again;
    if (!value->SerializeTo(written) || !again.DeSerializeFrom(written) || !again.IsEqual(*value))
        Fuzz::Fail("PCAData", "an analysed value does not read back the same");
    skin.DisconnectAll();
    skin.Clear();
}

} // namespace

VELMOR_FUZZ_TARGET(PCAData)
{
    Fuzz::CByteReader reader(data, size);
    const std::uint8_t flags = reader.Byte();
    std::int64_t variables = 0;
    std::int64_t values = 0;
    if ((flags & 1) != 0)
    {
        variables = reader.Value<std::int64_t>();
        values = reader.Value<std::int64_t>();
    }
    else
    {
        variables = reader.Byte() % 9;
        values = reader.Byte() % 17;
    }
    Serialization::CMemDataObject stored;
    if ((flags & 2) == 0)
        (void)stored.WriteInt64("variables_count", variables);
    if ((flags & 4) == 0)
        (void)stored.WriteInt64("values_count", values);
    std::vector<std::uint8_t> bytes;
    const bool exact =
        (flags & 8) == 0 && variables > 0 && values > 0 && variables <= 4096 && values <= 4096 / variables;
    const std::size_t wanted = exact ? static_cast<std::size_t>(variables * values * 8) : reader.Byte();
    for (std::size_t i = 0; i < wanted; ++i)
        bytes.push_back(reader.Byte());
    // Values far outside what parameters hold make the numerics meaningless; keep them bounded.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8)
    {
        double cell = 0;
        std::memcpy(&cell, bytes.data() + i, 8);
        if (!std::isfinite(cell) || std::fabs(cell) > 1e6)
            cell = std::fmod(static_cast<double>(bytes[i]), 2.0);
        std::memcpy(bytes.data() + i, &cell, 8);
    }
    if ((flags & 16) == 0)
        (void)stored.WriteBinary("binary_data", bytes.data(), bytes.size());

    CPCADataPropertyValue value;
    CPCADataPropertyValue before;
    if (!value.DeSerializeFrom(stored))
    {
        if (!value.IsEqual(before) || value.GetModel().GetRowCount() != 0)
            Fuzz::Fail("PCAData", "a refused record changed the value");
        Analyze(reader);
        return 0;
    }
    Serialization::CMemDataObject written;
    if (!value.SerializeTo(written))
        Fuzz::Fail("PCAData", "a value does not write");
    CPCADataPropertyValue again;
    if (!again.DeSerializeFrom(written) || !again.IsEqual(value))
        Fuzz::Fail("PCAData", "a written value does not read back the same");

    const int k = value.GetModel().GetColumnCount();
    for (int trial = 0; trial < 4 && !reader.IsEmpty(); ++trial)
    {
        std::vector<double> cells(static_cast<std::size_t>(k) + 1, 0.0);
        const double x = Position(reader);
        const double y = Position(reader);
        const int index = value.GetMap().Synthesize(cells.data(), x, y);
        if (index < -1 || index >= value.GetMap().GetPointCount())
            Fuzz::Fail("PCAData", "Synthesize answered a point that does not exist");
        double px = 0, py = 0;
        value.GetMap().Project(cells.data(), px, py);
    }
    Analyze(reader);
    return 0;
}
