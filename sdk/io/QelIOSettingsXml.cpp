// Option files of the IO settings: writing a tree (or a branch) as nested XML elements and reading
// values back into the existing tree. Files are parsed whole before anything is applied, with
// network access and entity loading off, so a file that cannot be parsed changes nothing.
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/core/QelXmlWriter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStringList.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstring>

namespace {

// The whole default tree writes some 40 KiB. A larger file is no option file: besides the memory,
// the XML parser's duplicate-attribute check grows with the square of an element's attribute count.
constexpr int64_t kMaxOptionFileSize = 1024 * 1024;
// An enumeration read from a file keeps at most this many items: each new item is compared with
// every item held, so an unbounded list would let a file make the read quadratic.
constexpr int kMaxEnumItemsFromFile = 4096;
constexpr const char* kEnumItemPrefix = "enumItem_";

enum class OptionXmlKind { Bool, Integer, Number, Text, Enum, Time, Other };

// How "v" is read, from the element's "dt" text.
OptionXmlKind OptionXmlKindOf(const char* dataType)
{
    if (!dataType) return OptionXmlKind::Text;
    struct Row {
        const char* name;
        OptionXmlKind kind;
    };
    static constexpr Row kRows[] = {
        {"Bool", OptionXmlKind::Bool},      {"Number", OptionXmlKind::Number},     {"ZString", OptionXmlKind::Text},
        {"Enum", OptionXmlKind::Enum},      {"Alias", OptionXmlKind::Enum},        {"Integer", OptionXmlKind::Integer},
        {"Time", OptionXmlKind::Time},      {"Warning", OptionXmlKind::Text},      {"Presets", OptionXmlKind::Other},
        {"Statistics", OptionXmlKind::Other}, {"Units", OptionXmlKind::Other},
    };
    for (const Row& row : kRows)
        if (std::strcmp(dataType, row.name) == 0) return row.kind;
    return OptionXmlKind::Text;
}

// The file attribute of each flag the files keep.
struct OptionXmlFlag {
    const char* attribute;
    int flag;
};
constexpr OptionXmlFlag kOptionXmlFlags[] = {
    {"UIG", kQelIOOptionGroup}, {"UIBG", kQelIOOptionBoolGroup}, {"UID", kQelIOOptionDisabled},
    {"UIH", kQelIOOptionHidden}, {"UIX", kQelIOOptionUIX},        {"UIP", kQelIOOptionUIP},
};

// An attribute's text, or false when the element has none of that name.
bool OptionXmlAttribute(xmlNode* element, const char* name, QelString& text)
{
    if (!QelXmlHasAttribute(element, name)) return false;
    text = QelXmlGetAttribute(element, name);
    return true;
}

QelString OptionXmlAttributeText(const xmlAttr* attribute)
{
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    QelString text(value ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
    return text;
}

// Decimal texts as option files hold them; a malformed number reads as 0.
template <typename T> T OptionXmlNumber(const QelString& text)
{
    T value{};
    const char* first = text.Buffer();
    const char* last = first + text.Length();
    while (first < last && (*first == ' ' || *first == '\t')) ++first;
    if (first < last && *first == '+') ++first;
    if (std::from_chars(first, last, value).ec != std::errc()) return T{};
    return value;
}

QelString OptionXmlNumberText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return QelString(text, size_t(result.ptr - text));
}

QelString OptionXmlIntText(int value)
{
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QelString(text, size_t(result.ptr - text));
}

// Limits are doubles; files keep Integer limits cut to int.
int OptionXmlLimitAsInt(double limit)
{
    if (!(limit > double(INT32_MIN))) return INT32_MIN;
    if (!(limit < double(INT32_MAX))) return INT32_MAX;
    return int(limit);
}

// Element names come from option names: one that is no XML name cannot be written.
bool OptionXmlNameUsable(const char* name) { return name && *name && xmlValidateName(QelXmlChars(name), 0) == 0; }

// The items an "Enum" element lists, enumItem_0, enumItem_1, ... as long as they follow each
// other; the attributes are visited once.
QelArray<QelString*> OptionXmlEnumItems(xmlNode* element)
{
    QelArray<const xmlAttr*> byIndex;
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        const char* name = reinterpret_cast<const char*>(attribute->name);
        if (!name || std::strncmp(name, kEnumItemPrefix, std::strlen(kEnumItemPrefix)) != 0) continue;
        const char* digits = name + std::strlen(kEnumItemPrefix);
        const char* end = digits + std::strlen(digits);
        int index = -1;
        if (digits == end || std::from_chars(digits, end, index).ptr != end) continue;
        if (index < 0 || index >= kMaxEnumItemsFromFile) continue;
        while (byIndex.GetCount() <= index)
            if (byIndex.Add(nullptr) < 0) break;
        if (index < byIndex.GetCount() && !byIndex[index]) byIndex[index] = attribute;
    }
    QelArray<QelString*> items;
    for (int i = 0; i < byIndex.GetCount() && byIndex[i]; ++i) {
        QelString* text = QelNew<QelString>(OptionXmlAttributeText(byIndex[i]));
        if (text && items.Add(text) < 0) QelDelete(text);
    }
    return items;
}

// The value and the limits present, all in the type of the value.
template <typename T>
void OptionXmlReadNumber(xmlNode* element, QelProperty& option, const QelString& value, QelValueType type)
{
    const T number = OptionXmlNumber<T>(value);
    option.Set(&number, type, true);
    QelString limit;
    if (OptionXmlAttribute(element, "min", limit)) option.SetMinLimit(double(OptionXmlNumber<T>(limit)));
    if (OptionXmlAttribute(element, "max", limit)) option.SetMaxLimit(double(OptionXmlNumber<T>(limit)));
}

void OptionXmlReadEnum(xmlNode* element, QelProperty& option, const QelString& value)
{
    QelArray<QelString*> items = OptionXmlEnumItems(element);
    for (int i = 0; i < items.GetCount(); ++i) {
        if (option.GetEnumCount() < kMaxEnumItemsFromFile && !QelIOSettings::IsEnumItem(option, *items[i]))
            option.AddEnumValue(*items[i]);
        QelDelete(items[i]);
    }
    items.Clear();
    const int none = 0;
    option.Set(&none, kQelValueInteger, true);
    const int index = OptionXmlNumber<int>(value);
    option.Set(&index, kQelValueInteger, true);
    QelString selected;
    if (OptionXmlAttribute(element, "enumSelected", selected)) {
        const int match = QelIOSettings::FindEnumItem(option, selected, false);
        if (match >= 0) option.Set(&match, kQelValueInteger, true);
    }
}

} // namespace

// ---- Reading -----------------------------------------------------------------------------------

bool QelIOSettings::ReadXmlFile(const char* path)
{
    if (!path || !QelFileUtils::Exists(path)) return false;
    const int64_t size = QelFileUtils::GetFileSize(path);
    if (size < 0 || size > kMaxOptionFileSize) return false;
    QelFile file;
    if (!file.Open(path, 1, true)) return false;
    void* bytes = QelMalloc(size_t(size) + 1);
    bool result = false;
    if (bytes && file.Read(bytes, size_t(size)) == size_t(size)) result = ReadXmlMemory(bytes, size_t(size));
    QelFree(bytes);
    file.Close();
    return result;
}

bool QelIOSettings::ReadXmlMemory(const void* bytes, size_t size)
{
    if (size > size_t(kMaxOptionFileSize)) return false;
    // A broken option file is reported by the result alone, never on the console.
    xmlNode* root = QelXmlReadMemory(bytes, size, XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!root) return false;
    const bool result = ReadXmlDocument(root);
    QelXmlFreeDocumentOf(root);
    return result;
}

bool QelIOSettings::ReadXmlDocument(xmlNode* root)
{
    const char* rootName = reinterpret_cast<const char*>(root->name);
    // Only a file of the whole tree, or of one top-level group, matches the tree.
    const QelProperty start = rootName && !std::strchr(rootName, '|') ? GetProperty(rootName) : QelProperty();
    if (!start.IsValid()) return true;
    QelString label;
    if (OptionXmlAttribute(root, "lbENU", label))
        if (QelStringList* record = GetLabelRecord(start)) record->SetStringAt(0, label);
    for (xmlNode* child = root->children; child; child = child->next) ReadXmlElement(child, start);
    return true;
}

void QelIOSettings::ReadXmlElement(xmlNode* element, const QelProperty& parent)
{
    if (element->type != XML_ELEMENT_NODE || !element->name) return;
    // Option files never create options: an element without its option is skipped whole.
    QelProperty option = parent.Find(reinterpret_cast<const char*>(element->name), true);
    if (!option.IsValid()) return;

    QelString text;
    if (OptionXmlAttribute(element, "lbENU", text))
        if (QelStringList* record = GetLabelRecord(option)) record->SetStringAt(0, text);
    QelString dataType;
    const bool typed = OptionXmlAttribute(element, "dt", dataType);
    const OptionXmlKind kind = OptionXmlKindOf(typed ? dataType.Buffer() : nullptr);
    for (const OptionXmlFlag& flag : kOptionXmlFlags)
        if (OptionXmlAttribute(element, flag.attribute, text))
            option.ModifyFlag(QelPropertyFlags(flag.flag), text == "1");

    QelString value;
    if (OptionXmlAttribute(element, "v", value)) {
        switch (kind) {
        case OptionXmlKind::Text:
            option.Set(&value, kQelValueString, true);
            break;
        case OptionXmlKind::Integer:
            OptionXmlReadNumber<int>(element, option, value, kQelValueInteger);
            break;
        case OptionXmlKind::Number:
            OptionXmlReadNumber<double>(element, option, value, kQelValueNumber);
            break;
        case OptionXmlKind::Bool: {
            const bool on = value == "1";
            option.Set(&on, kQelValueBool, true);
            break;
        }
        case OptionXmlKind::Time: {
            QelTime time;
            time.SetTimeString(value, QelTimeMode::Default, QelTimeProtocol::SMPTE);
            option.Set(&time, kQelValueTime, true);
            break;
        }
        case OptionXmlKind::Enum:
            OptionXmlReadEnum(element, option, value);
            break;
        case OptionXmlKind::Other:
            break;
        }
    }
    for (xmlNode* child = element->children; child; child = child->next) ReadXmlElement(child, option);
}

namespace {

// Documents folder + folder + "//" + file name, always below the documents folder: the text is
// appended, never joined, so a folder or name starting with a separator cannot leave it. A
// separator is put between the documents folder and a folder that starts without one. Empty
// without a documents folder.
QelString OptionFilePath(const char* folder, const char* fileName)
{
    QelString path = QelIOSettings::GetDocumentsFolder();
    if (path.IsEmpty()) return path;
    const char last = path[path.Length() - 1];
    const bool folderHasSeparator = folder && (folder[0] == '/' || folder[0] == '\\');
    if (last != '/' && last != '\\' && !folderHasSeparator) path += "/";
    if (folder) path += folder;
    path += "//";
    if (fileName) path += fileName;
    return path;
}

} // namespace

bool QelIOSettings::ReadXmlFile(const char* folder, const char* fileName)
{
    const QelString path = OptionFilePath(folder, fileName);
    return !path.IsEmpty() && ReadXmlFile(path.Buffer());
}

// ---- Writing -----------------------------------------------------------------------------------

bool QelIOSettings::WriteXmlFile(const char* path) { return WriteXmlFile(path, "IOSRoot"); }

bool QelIOSettings::WriteXmlFile(const char* path, const char* optionPath)
{
    const QelProperty start = GetProperty(optionPath);
    if (!start.IsValid()) return false;
    QelXmlWriter* writer = QelXmlWriter::Create();
    if (!writer) return false;
    WriteXmlElement(*writer, start, start == GetRootProperty());
    const bool saved = writer->Save(path);
    QelXmlWriter::Destroy(writer);
    return saved;
}

bool QelIOSettings::WriteXmlFile(const char* folder, const char* fileName, const char* optionPath)
{
    const QelString path = OptionFilePath(folder, fileName);
    return !path.IsEmpty() && WriteXmlFile(path.Buffer(), optionPath);
}

void QelIOSettings::WriteXmlElement(QelXmlWriter& writer, const QelProperty& property, bool isRoot) const
{
    if (!property.IsValid() || property.GetFlag(QelPropertyFlags(kQelIOOptionNotSaved))) return;
    const QelString name = isRoot ? QelString(GetName()) : property.GetName();
    if (!OptionXmlNameUsable(name) || !writer.BeginElement(name)) return;

    auto flag = [&property](int bit) { return property.GetFlag(QelPropertyFlags(bit)) ? "1" : "0"; };
    const bool group = property.GetFlag(QelPropertyFlags(kQelIOOptionGroup));
    const QelDataType dataType = property.GetDataType();
    const char* typeName = dataType.GetName();
    const bool isBool = std::strcmp(typeName, "Bool") == 0;
    writer.AddAttribute("UIH", flag(kQelIOOptionHidden));
    writer.AddAttribute("UID", flag(kQelIOOptionDisabled));
    writer.AddAttribute("UIG", flag(kQelIOOptionGroup));
    if (isBool) writer.AddAttribute("UIBG", flag(kQelIOOptionBoolGroup));
    if (group || property.GetFlag(QelPropertyFlags(kQelIOOptionBoolGroup)))
        writer.AddAttribute("UIX", flag(kQelIOOptionUIX));
    if (group) writer.AddAttribute("UIP", flag(kQelIOOptionUIP));
    writer.AddAttribute("lbENU", property.GetLabel(true));

    if (!group) {
        writer.AddAttribute("dt", typeName);
        const bool isInteger = std::strcmp(typeName, "Integer") == 0;
        const bool isNumber = std::strcmp(typeName, "Number") == 0;
        const bool isEnum = std::strcmp(typeName, "Enum") == 0 || std::strcmp(typeName, "Alias") == 0;
        if (isBool) {
            writer.AddAttribute("v", property.Get<bool>() ? "1" : "0");
        } else if (isInteger || isNumber) {
            // Integer values and limits are written as integers, Number ones with six digits.
            auto text = [isInteger](double value) {
                return isInteger ? OptionXmlIntText(OptionXmlLimitAsInt(value)) : OptionXmlNumberText(value);
            };
            writer.AddAttribute("v", isInteger ? OptionXmlIntText(property.Get<int>()) : text(property.Get<double>()));
            if (property.HasMinLimit()) writer.AddAttribute("min", text(property.GetMinLimit()));
            if (property.HasMaxLimit()) writer.AddAttribute("max", text(property.GetMaxLimit()));
        } else if (std::strcmp(typeName, "Time") == 0) {
            char text[64];
            uint16_t size = sizeof text;
            property.Get<QelTime>().GetTimeString(text, size, 5, QelTimeMode::Default, QelTimeProtocol::SMPTE);
            writer.AddAttribute("v", text);
        } else if (std::strcmp(typeName, "ZString") == 0 || std::strcmp(typeName, "Warning") == 0) {
            writer.AddAttribute("v", property.Get<QelString>());
        } else if (isEnum) {
            const int selected = property.Get<int>();
            if (selected >= 0) {
                if (const char* item = property.GetEnumValue(selected)) writer.AddAttribute("enumSelected", item);
                writer.AddAttribute("v", OptionXmlIntText(selected));
            }
            for (int i = 0; i < property.GetEnumCount(); ++i) {
                const QelString attribute = QelString(kEnumItemPrefix) + i;
                writer.AddAttribute(attribute, property.GetEnumValue(i));
            }
        }
    }
    for (QelProperty child = property.GetChild(); child.IsValid(); child = child.GetSibling())
        WriteXmlElement(writer, child, false);
    writer.EndElement();
}

// ---- The user's folders and language -----------------------------------------------------------

QelString QelIOSettings::GetDocumentsFolder()
{
    QelString folder = QelPathUtils::GetEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (folder.IsEmpty()) folder = QelPathUtils::GetEnvironmentVariable("HOME");
    return folder;
}

int QelIOSettings::GetLanguageFromRegistry(const QelString&)
{
    // Language codes in the label order ENU, DEU, FRA, JPN, KOR, CHS; Chinese is the simplified
    // one only (zh_CN, zh_SG or no territory).
    struct Language {
        const char* code;
        int index;
    };
    static constexpr Language kLanguages[] = {{"en", 0}, {"de", 1}, {"fr", 2}, {"ja", 3}, {"ko", 4}, {"zh", 5}};
    const QelString lang = QelPathUtils::GetEnvironmentVariable("LANG");
    if (lang.Length() < 2) return 0;
    const QelString code = lang.Left(2).ToLower();
    for (const Language& language : kLanguages) {
        if (code != language.code) continue;
        if (language.index == 5) {
            const QelString territory = lang.Mid(2, 3);
            if (!territory.IsEmpty() && territory[0] == '_' && territory != "_CN" && territory != "_SG") return 0;
        }
        return language.index;
    }
    return 0;
}
