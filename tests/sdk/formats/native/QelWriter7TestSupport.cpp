#include "QelWriter7TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <type_traits>

namespace QelWriter7Test {

std::string WithoutIdentity(const std::string& text)
{
    static const char* const kIdentity[] = {"Year:", "Month:", "Day:", "Hour:", "Minute:", "Second:",
                                            "Millisecond:", "CreationTime:"};
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        bool skip = false;
        for (const char* word : kIdentity)
            if (line.find(word) != std::string::npos) skip = true;
        if (!skip) out += line + "\n";
    }
    return out;
}

namespace {

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string ValueText(const QelProperty& p)
{
    std::string text;
    auto doubles = [&](const double* values, int count) {
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + Number(values[i]);
    };
    switch (p.GetDataType().GetType()) {
    case kQelValueByte: return std::to_string(int(p.Get<signed char>()));
    case kQelValueUByte: return std::to_string(int(p.Get<unsigned char>()));
    case kQelValueShort: return std::to_string(p.Get<short>());
    case kQelValueUShort: return std::to_string(p.Get<unsigned short>());
    case kQelValueUInteger: return std::to_string(p.Get<unsigned int>());
    case kQelValueLongLong: return std::to_string(p.Get<long long>());
    case kQelValueULongLong: return std::to_string(p.Get<unsigned long long>());
    case kQelValueHalfFloat: return Number(p.Get<QelHalfFloat>().ToFloat());
    case kQelValueBool: return p.Get<bool>() ? "true" : "false";
    case kQelValueInteger:
    case kQelValueEnum: return std::to_string(p.Get<int>());
    case kQelValueFloat: return Number(p.Get<float>());
    case kQelValueNumber: return Number(p.Get<double>());
    case kQelValueVector2: doubles(p.Get<QelDouble2>().data, 2); return text;
    case kQelValueVector: doubles(p.Get<QelDouble3>().data, 3); return text;
    case kQelValueVector4: doubles(p.Get<QelDouble4>().data, 4); return text;
    case kQelValueMatrix: doubles(p.Get<QelDouble4x4>().data, 16); return text;
    case kQelValueString: return p.Get<QelString>().Buffer();
    case kQelValueTime: return std::to_string(p.Get<QelTime>().Get());
    case kQelValueBlob: {
        const QelBlob blob = p.Get<QelBlob>();
        const auto* bytes = static_cast<const unsigned char*>(blob.GetData());
        text = std::to_string(blob.GetSize()) + ":";
        for (int i = 0; i < blob.GetSize(); ++i) text += std::to_string(bytes[i]) + " ";
        return text;
    }
    case kQelValueDistance: {
        const QelDistance d = p.Get<QelDistance>();
        return Number(d.GetValue()) + d.GetUnitName().Buffer();
    }
    case kQelValueDateTime: return p.Get<QelDateTime>().ToString().Buffer();
    default: return "";
    }
}

bool gNamesOnly = false;

std::string Id(const QelObject* object)
{
    if (!object) return "null";
    if (gNamesOnly) return std::string(object->GetRuntimeClassId().GetName()) + ":" + object->GetName();
    return std::string(object->GetName()) + "#" + std::to_string(object->GetUniqueID());
}

void DescribeConnections(std::ostringstream& out, const QelProperty& p, bool sortObjects = false)
{
    std::vector<std::string> sources;
    for (int i = 0; i < p.GetSourceObjectCount(); ++i) sources.push_back(Id(p.GetSourceObject(i)));
    if (sortObjects) std::sort(sources.begin(), sources.end());
    for (const std::string& source : sources) out << " <o " << source;
    for (int i = 0; i < p.GetSourcePropertyCount(); ++i) {
        const QelProperty s = p.GetSourceProperty(i);
        out << " <p " << Id(s.GetOwner()) << "." << s.GetHierarchicalName().Buffer();
    }
    // Each connection stands in its source list too; compared by names, destinations are a set.
    std::vector<std::string> destinations;
    for (int i = 0; i < p.GetDestinationObjectCount(); ++i) destinations.push_back(Id(p.GetDestinationObject(i)));
    if (gNamesOnly) std::sort(destinations.begin(), destinations.end());
    for (const std::string& destination : destinations) out << " >o " << destination;
    for (int i = 0; i < p.GetDestinationPropertyCount(); ++i) {
        const QelProperty d = p.GetDestinationProperty(i);
        out << " >p " << Id(d.GetOwner()) << "." << d.GetHierarchicalName().Buffer();
    }
}

std::string DescribeObject(const QelObject* object)
{
    std::ostringstream out;
    // Written and read again, a document lists its members in file order, and what the reader made
    // says so in a property flag.
    const bool document = QelCast<QelDocument>(object) != nullptr;
    const int ignoredFlags = gNamesOnly ? kQelPropertyFlagCreatedByReader : 0;
    out << Id(object) << " " << object->GetRuntimeClassId().GetName() << " flags " << object->GetAllObjectFlags()
        << " ref " << Id(object->GetReferenceSource()) << " doc " << Id(object->GetDocument()) << "\n  root";
    DescribeConnections(out, object->GetRootProperty(), gNamesOnly && document);
    out << "\n";
    for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        out << "  " << p.GetHierarchicalName().Buffer() << " " << p.GetDataType().GetName() << " f"
            << (int(p.GetFlags()) & ~ignoredFlags)
            << " = " << ValueText(p);
        if (p.HasMinLimit()) out << " min " << Number(p.GetMinLimit());
        if (p.HasMaxLimit()) out << " max " << Number(p.GetMaxLimit());
        for (int i = 0; i < p.GetEnumCount(); ++i) out << " e:" << p.GetEnumValue(i);
        DescribeConnections(out, p);
        out << "\n";
    }
    return out.str();
}

} // namespace

std::string SceneSnapshot(QelDocument* document, bool names)
{
    gNamesOnly = names;
    std::vector<std::string> objects;
    std::vector<QelDocument*> pending{document};
    while (!pending.empty()) {
        QelDocument* d = pending.back();
        pending.pop_back();
        objects.push_back(DescribeObject(d));
        const QelProperty& members = d->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
            QelObject* member = members.GetSourceObject(i);
            if (auto* nested = QelCast<QelDocument>(member)) pending.push_back(nested);
            else if (member) objects.push_back(DescribeObject(member));
        }
    }
    if (names) std::sort(objects.begin(), objects.end());
    std::string text;
    for (const std::string& object : objects) text += object;
    return text;
}

namespace {

const FileRecord& EmptyRecord()
{
    static const FileRecord empty;
    return empty;
}

std::string Shortest(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Shortest(float value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

template <typename T> std::string ArrayText(const T* values, int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, float>) text += (i ? "," : "") + Shortest(values[i]);
        else text += (i ? "," : "") + Shortest(double(values[i]));
    }
    return text + "]";
}

void ReadValuesInto(QelNativeFile& file, FileRecord& record)
{
    const bool binary = file.IsBinary();
    while (file.GetRemainingValueCount() > 0) {
        const char type = file.GetValueType();
        record.types += binary ? type : '?';
        int n = 0;
        size_t size = 0;
        std::string text;
        switch (binary ? type : (type == 'a' ? 'd' : 'S')) {
        case 'C': text = Shortest(double(file.ReadByte())); break;
        case 'Z': text = Shortest(double(file.ReadUByte())); break;
        case 'Y': text = Shortest(double(file.ReadShort())); break;
        case 'I': text = Shortest(double(file.ReadInt())); break;
        case 'L': text = Shortest(double(file.ReadLongLong())); break;
        case 'F': text = Shortest(file.ReadFloat()); break;
        case 'D': text = Shortest(file.ReadDouble()); break;
        case 'R': file.ReadBinaryBuffer(size); text = "raw:" + std::to_string(size); break;
        case 'b': { const bool* v = file.ReadArrayBool(n); text = ArrayText(v, n); break; }
        case 'c': { const unsigned char* v = file.ReadArrayUChar(n); text = ArrayText(v, n); break; }
        case 'h': { const short* v = file.ReadArrayShort(n); text = ArrayText(v, n); break; }
        case 'i': { const int* v = file.ReadArrayInt(n); text = ArrayText(v, n); break; }
        case 'l': { const int64_t* v = file.ReadArrayLongLong(n); text = ArrayText(v, n); break; }
        case 'f': { const float* v = file.ReadArrayFloat(n); text = ArrayText(v, n); break; }
        case 'd': { const double* v = file.ReadArrayDouble(n); text = ArrayText(v, n); break; }
        default: text = file.ReadString(); break;
        }
        record.values.push_back(text);
    }
}

} // namespace

const FileRecord& FileRecord::operator[](const char* name) const
{
    const auto it = fields.find(name);
    return it == fields.end() || it->second.empty() ? EmptyRecord() : it->second.front();
}

int FileRecord::Count(const char* name) const
{
    const auto it = fields.find(name);
    return it == fields.end() ? 0 : int(it->second.size());
}

const FileRecord& FileRecord::Find(const char* name, const std::string& text, size_t index) const
{
    const auto it = fields.find(name);
    if (it == fields.end()) return EmptyRecord();
    for (const FileRecord& r : it->second)
        if (r.values.size() > index && r.values[index] == text) return r;
    return EmptyRecord();
}

std::vector<std::vector<std::string>> Connections(const FileRecord& tree)
{
    std::vector<std::vector<std::string>> records;
    const auto it = tree["Connections"].fields.find("C");
    if (it != tree["Connections"].fields.end())
        for (const FileRecord& r : it->second) records.push_back(r.values);
    return records;
}

std::string FileId(const FileRecord& tree, const char* type, const char* name)
{
    const bool document = std::string(type) == "Document";
    const FileRecord& record = document ? tree["Documents"].Find("Document", name) : tree["Objects"].Find(type, name);
    return record.values.empty() ? "?" : record.values[0];
}

FileRecord ReadTree(QelNativeFile& file)
{
    FileRecord tree;
    file.RewindBlock();
    for (int i = 0; i < file.GetFieldCount(); ++i) {
        const std::string name = file.GetFieldName(i);
        for (int j = 0; file.BeginReadFieldByIndex(i, j); ++j) {
            FileRecord record;
            ReadValuesInto(file, record);
            if (file.BeginReadBlock()) {
                record.fields = ReadTree(file).fields;
                file.EndReadBlock();
            }
            tree.fields[name].push_back(std::move(record));
        }
    }
    return tree;
}

} // namespace QelWriter7Test

void Writer7Fixture::SetUp()
{
    manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    scene = QelScene::Create(manager, "Scene");
    ASSERT_NE(scene, nullptr);
    settings = QelIOSettings::Create(manager, "IOSRoot");
    ASSERT_NE(settings, nullptr);
    manager->FillIOSettings(settings, false);
}

void Writer7Fixture::TearDown()
{
    reader.Reset();
    manager->Destroy();
}

bool Writer7Fixture::Write(QelDocument* document, const std::string& name, int mode, const char* version)
{
    status.Clear();
    QelNativeWriter7 writer(manager, nullptr, mode, 0, &status);
    writer.SetIOSettings(settings);
    writer.SetFileExportVersion(version);
    writer.SetProgress(progress);
    if (!writer.CreateOutputFile(Path(name).c_str())) return false;
    const bool result = writer.Write(document);
    writer.CloseOutputFile();
    return result;
}

QelScene* Writer7Fixture::Import(const std::string& name)
{
    QelScene* read = QelScene::Create(manager, "");
    QelImporter* importer = QelImporter::Create(manager, "");
    const bool result = importer->Initialize(Path(name).c_str(), -1, settings) && importer->Import(read);
    EXPECT_TRUE(result) << name << ": " << importer->GetStatus().GetErrorString();
    importer->Destroy();
    return result ? read : nullptr;
}

bool Writer7Fixture::Open(const std::string& name)
{
    reader.Reset();
    readStatus.Clear();
    reader.SetVersion7Mode(true);
    return reader.ProjectOpen(Path(name).c_str(), nullptr, false, true, nullptr);
}

QelNode* Writer7Fixture::AddNode(const char* name, QelNodeAttribute* attribute, QelNode* parent)
{
    QelNode* node = QelNode::Create(manager, name);
    EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
    if (attribute) node->SetNodeAttribute(attribute);
    return node;
}

QelWriter7Test::FileRecord Writer7Fixture::Read(const std::string& name)
{
    EXPECT_TRUE(Open(name)) << name << ": " << readStatus.GetErrorString();
    return QelWriter7Test::ReadTree(reader);
}

