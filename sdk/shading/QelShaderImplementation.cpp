#include "sdk/shading/QelShaderImplementation.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelImplementation.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <iterator>

namespace {

// ---- Kinds and filters --------------------------------------------------------------------------

struct ShaderKindRow {
    const char* kind;
    const char* renderAPI;
    const char* renderAPIVersion;
    const char* language;
    const char* languageVersion;
};

constexpr ShaderKindRow kShaderKinds[] = {
    {kQelImplementationHLSL, "DirectX", "*", "HLSL", "*"},
    {kQelImplementationCGFX, "*", "*", "CGFX", "*"},
    {kQelImplementationPVQ, "*", "*", "PVQ", "*"},
    {kQelImplementationMentalRay, "MentalRay", "*", "MentalRaySL", "*"},
    {kQelImplementationPreview, "PreviewColorAPI", "*", "*", "*"},
};

// Each filter is built on its first use and lives until the process ends.
template <int Index> const QelImplementationFilter* ShaderStandardFilter()
{
    static const QelImplementationApiFilter filter(kShaderKinds[Index].renderAPI, kShaderKinds[Index].renderAPIVersion,
                                                   kShaderKinds[Index].language, kShaderKinds[Index].languageVersion);
    return &filter;
}

constexpr const QelImplementationFilter* (*kShaderFilters[])() = {
    &ShaderStandardFilter<0>, &ShaderStandardFilter<1>, &ShaderStandardFilter<2>, &ShaderStandardFilter<3>,
    &ShaderStandardFilter<4>};
static_assert(std::size(kShaderFilters) == std::size(kShaderKinds));

// An implementation's deepest reference source that is still an implementation.
QelImplementation* ShaderFollowReferences(QelImplementation* implementation)
{
    // Reference chains cannot loop, but a bound costs nothing.
    for (int i = 0; implementation && i < 4096; ++i) {
        QelImplementation* source = QelCast<QelImplementation>(implementation->GetReferenceSource());
        if (!source) break;
        implementation = source;
    }
    return implementation;
}

// ---- Confined file names ------------------------------------------------------------------------

// The folders file names from the object's data may be found in: the folder of the object's
// root document, then the manager's reference folders. Each is absolute and normalised.
void ShaderSearchFolders(const QelObject* object, QelArray<QelString*>& folders)
{
    auto add = [&folders](const QelString& folder) {
        if (folder.IsEmpty() || QelPathUtils::IsRelative(folder.Buffer())) return;
        const QelString normal = QelPathUtils::Normalize(folder.Buffer());
        if (normal.IsEmpty()) return;
        QelString* copy = QelNew<QelString>(normal);
        if (copy && folders.Add(copy) < 0) QelDelete(copy);
    };
    const QelDocument* document = object->GetRootDocument();
    if (!document) document = object->GetDocument();
    if (document && document->GetDocumentInfo()) {
        const QelString url = document->GetDocumentInfo()->DocumentUrl.GetString();
        if (!url.IsEmpty() && !QelPathUtils::IsRelative(url.Buffer()))
            add(QelPathUtils::GetFolderName(QelPathUtils::Normalize(url.Buffer()).Buffer()));
    }
    if (QelManager* manager = object->GetManager()) {
        const QelXRefManager& xrefs = manager->GetXRefManager();
        for (int i = 0; i < xrefs.GetXRefProjectCount(); ++i) add(QelPathUtils::GetFullPath(xrefs.GetXRefProjectUrl(i)));
    }
}

void ShaderFreeFolders(QelArray<QelString*>& folders)
{
    for (int i = 0; i < folders.GetCount(); ++i) QelDelete(folders[i]);
    folders.Clear();
}

// The normalised path lies in the folder or below it.
bool ShaderInside(const QelString& path, const QelString& folder)
{
    const size_t length = folder.Length();
    if (length == 0 || path.Length() <= length) return false;
    if (std::strncmp(path.Buffer(), folder.Buffer(), length) != 0) return false;
    return folder.Buffer()[length - 1] == '/' || path.Buffer()[length] == '/';
}

bool ShaderIsFile(const QelString& path)
{
    QelFileStatus status;
    return QelFileUtils::Stat(status, path.Buffer()) && !status.isFolder;
}

// A drive or network path, as files written on Windows carry them.
bool ShaderIsForeignAbsolute(const char* name)
{
    const bool drive = ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':';
    const bool network = (name[0] == '/' || name[0] == '\\') && (name[1] == '/' || name[1] == '\\');
    return drive || network;
}

bool ShaderFindInFolders(const QelArray<QelString*>& folders, const char* relative, QelString& fullPath)
{
    for (int i = 0; i < folders.GetCount(); ++i) {
        const QelString candidate = QelPathUtils::Join(folders[i]->Buffer(), relative, true);
        if (ShaderInside(candidate, *folders[i]) && ShaderIsFile(candidate)) {
            fullPath = candidate;
            return true;
        }
    }
    return false;
}

// While a description is read, its folder is a reference folder named "Implementation Path", so
// relative shader file names in it resolve next to it.
class ShaderPathEntry {
public:
    ShaderPathEntry(QelManager* manager, const QelString& descriptionPath) : mManager(manager)
    {
        if (mManager)
            mManager->GetXRefManager().AddXRefProject(kQelImplementationPathEntry,
                                                      QelPathUtils::GetFolderName(descriptionPath.Buffer()));
    }
    ~ShaderPathEntry()
    {
        if (mManager) mManager->GetXRefManager().RemoveXRefProject(kQelImplementationPathEntry);
    }
    ShaderPathEntry(const ShaderPathEntry&) = delete;
    ShaderPathEntry& operator=(const ShaderPathEntry&) = delete;

private:
    QelManager* mManager;
};

// ---- Reading ------------------------------------------------------------------------------------

bool ShaderIsElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

void ShaderSetText(QelProperty& property, const QelString& text)
{
    property.Set(&text, kQelValueString, true);
}

// The child of "Constants" of that name and data type, created when missing.
QelProperty ShaderConstant(QelImplementation* implementation, xmlNode* element, QelStandardDataType type)
{
    const QelProperty constants = implementation->GetConstants();
    if (!constants.IsValid()) return QelProperty();
    const QelString name = QelXmlGetAttribute(element, "name");
    return QelProperty::Create(constants, QelGetStandardDataType(type), name.Buffer(), "", true);
}

float ShaderUnit(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// "a|b||c" with each piece resolved; pieces that resolve nowhere are left out.
QelString ShaderResolvePieces(const QelObject* owner, const QelString& value)
{
    QelString joined;
    const char* text = value.Buffer();
    while (*text) {
        const char* end = std::strchr(text, '|');
        const size_t length = end ? size_t(end - text) : std::strlen(text);
        if (length > 0) {
            const QelString piece(text, length);
            QelString full;
            if (QelResolveShadingFile(owner, piece.Buffer(), full)) {
                if (!joined.IsEmpty()) joined += "|";
                joined += full;
            }
        }
        text += length;
        if (*text == '|') ++text;
    }
    return joined;
}

void ShaderReadLocation(xmlNode* element, QelBindingTable* table, QelProperty& relative, QelProperty& absolute,
                        QelProperty& tag)
{
    if (QelXmlHasAttribute(element, "val")) {
        const QelString joined = ShaderResolvePieces(table, QelXmlGetAttribute(element, "val"));
        ShaderSetText(relative, joined);
        ShaderSetText(absolute, joined);
    }
    if (QelXmlHasAttribute(element, "tag")) ShaderSetText(tag, QelXmlGetAttribute(element, "tag"));
}

void ShaderReadMapping(xmlNode* element, QelBindingTableEntry& entry, QelEntrySide&& source)
{
    QelSemanticEntrySide destination(&entry, false, true);
    destination.SetName(QelXmlGetAttribute(element, "destination").Buffer());
    source.SetName(QelXmlGetAttribute(element, "source").Buffer());
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Lookup

const QelImplementationFilter* QelGetImplementationFilter(const char* kind)
{
    if (!kind) return nullptr;
    for (size_t i = 0; i < std::size(kShaderKinds); ++i)
        if (std::strcmp(kShaderKinds[i].kind, kind) == 0) return kShaderFilters[i]();
    return nullptr;
}

bool QelResolveShadingFile(const QelObject* object, const char* name, QelString& fullPath)
{
    fullPath.Clear();
    if (!object || QelString::IsEmpty(name)) return false;
    QelArray<QelString*> folders;
    ShaderSearchFolders(object, folders);
    bool found = false;
    if (QelPathUtils::IsRelative(name)) {
        found = ShaderFindInFolders(folders, name, fullPath);
    } else if (ShaderIsForeignAbsolute(name)) {
        // No such path exists here: the file is looked for by its name alone.
        const QelString file = QelPathUtils::GetFileName(name);
        found = !file.IsEmpty() && ShaderFindInFolders(folders, file.Buffer(), fullPath);
    } else {
        const QelString normal = QelPathUtils::Normalize(name);
        for (int i = 0; !found && i < folders.GetCount(); ++i) {
            if (ShaderInside(normal, *folders[i]) && ShaderIsFile(normal)) {
                fullPath = normal;
                found = true;
            }
        }
    }
    ShaderFreeFolders(folders);
    return found;
}

QelImplementation* QelFindImplementation(QelObject* object, const char* kind)
{
    const QelImplementationFilter* filter = QelGetImplementationFilter(kind);
    if (!filter) return nullptr;
    // The object, then what it was created as a reference of; bounded as reference chains are.
    for (int depth = 0; object && depth < 4096; ++depth, object = object->GetReferenceSource()) {
        const QelProperty property = object->FindProperty(kind);
        const QelProperty& root = object->GetRootProperty();

        // Implementations the object was given (destinations of its root property).
        bool accepted = false;
        QelImplementation* result = nullptr;
        const int destinations = root.GetDestinationObjectCount(QelImplementation::ClassId);
        for (int i = 0; i < destinations; ++i) {
            QelImplementation* implementation =
                QelCast<QelImplementation>(root.GetDestinationObject(QelImplementation::ClassId, i));
            if (implementation && filter->Accept(implementation)) {
                accepted = true;
                result = ShaderFollowReferences(implementation);
            }
        }

        if (!accepted && property.IsValid() && object->GetManager()) {
            // Implementations connected by an earlier read.
            const int sources = root.GetSourceObjectCount(QelImplementation::ClassId);
            for (int i = 0; i < sources && !result; ++i) {
                QelImplementation* implementation =
                    QelCast<QelImplementation>(root.GetSourceObject(QelImplementation::ClassId, i));
                if (implementation && filter->Accept(implementation)) result = ShaderFollowReferences(implementation);
            }
            if (!result) {
                QelString path;
                if (QelResolveShadingFile(object, property.GetString().Buffer(), path)) {
                    ShaderPathEntry entry(object->GetManager(), path);
                    result = ShaderFollowReferences(QelReadImplementationFile(path.Buffer(), filter, object));
                }
            }
        }
        if (result) return result;
    }
    return nullptr;
}

// -------------------------------------------------------------------------------------------------
// Reader

QelImplementation* QelReadImplementationFile(const char* path, const QelImplementationFilter* filter,
                                             QelObject* object)
{
    if (!path || !object || !object->GetManager()) return nullptr;
    QelManager* manager = object->GetManager();

    // A description read before in this manager is not read again.
    if (QelImplementation* known = QelImplementation::FindByDescriptionPath(manager, path)) {
        if (filter && !filter->Accept(known)) return nullptr;
        if (!object->GetRootProperty().IsConnectedSourceObject(known)) object->GetRootProperty().ConnectSourceObject(known);
        return known;
    }

    QelXmlInitialize();
    xmlParserCtxt* context = xmlNewParserCtxt();
    if (!context) return nullptr;
    // No DTD loading or validation, no network: the file comes from outside.
    xmlNode* root = QelXmlReadFile(path, XML_PARSE_NONET, context);
    if (!root) {
        xmlFreeParserCtxt(context);
        return nullptr;
    }

    const QelString render = QelXmlGetAttribute(root, "render");
    QelImplementation* implementation = QelImplementation::Create(manager, render.Buffer());
    if (implementation) {
        implementation->SetRenderName(render.Buffer());
        for (xmlNode* child = root->children; child; child = child->next) {
            if (!ShaderIsElement(child)) continue;
            if (QelXmlIsElementNamed(child, "language")) {
                ShaderSetText(implementation->ShaderLanguage, QelXmlGetAttribute(child, "name"));
                ShaderSetText(implementation->ShaderLanguageVersion, QelXmlGetAttribute(child, "version"));
            } else if (QelXmlIsElementNamed(child, "api")) {
                ShaderSetText(implementation->RenderAPI, QelXmlGetAttribute(child, "name"));
                ShaderSetText(implementation->RenderAPIVersion, QelXmlGetAttribute(child, "version"));
            } else if (QelXmlIsElementNamed(child, "root_bindings")) {
                ShaderSetText(implementation->RootBindingName, QelXmlGetAttribute(child, "name"));
            } else if (QelXmlIsElementNamed(child, "constants")) {
                QelReadImplementationConstants(child, implementation);
            } else if (QelXmlIsElementNamed(child, "bindings")) {
                const QelString target = QelXmlGetAttribute(child, "target", "default");
                const QelString name = QelXmlGetAttribute(child, "name");
                QelReadBindingTableElement(child, implementation->AddNewTable(name.Buffer(), target.Buffer()));
            } else if (QelXmlIsElementNamed(child, "operator")) {
                const QelString function = QelXmlGetAttribute(child, "function");
                const QelString name = QelXmlGetAttribute(child, "name");
                QelReadBindingOperatorElement(child, implementation->AddNewBindingOperator(name.Buffer(), function.Buffer()));
            }
        }
        implementation->SetDescriptionPath(path);
    }
    QelXmlFreeDocumentOf(root);
    xmlFreeParserCtxt(context);

    if (!implementation || (filter && !filter->Accept(implementation))) return nullptr;
    object->GetRootProperty().ConnectSourceObject(implementation);
    return implementation;
}

void QelReadImplementationConstants(xmlNode* element, QelImplementation* implementation)
{
    if (!element || !implementation) return;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (!ShaderIsElement(child)) continue;
        if (QelXmlIsElementNamed(child, "float")) {
            QelProperty constant = ShaderConstant(implementation, child, kQelDataTypeFloat);
            const float v = QelXmlGetFloatAttribute(child, "val", 0.0f);
            constant.Set(&v, kQelValueFloat, true);
        } else if (QelXmlIsElementNamed(child, "integer")) {
            QelProperty constant = ShaderConstant(implementation, child, kQelDataTypeInteger);
            const int v = QelXmlGetIntAttribute(child, "val", 0);
            constant.Set(&v, kQelValueInteger, true);
        } else if (QelXmlIsElementNamed(child, "boolean")) {
            QelProperty constant = ShaderConstant(implementation, child, kQelDataTypeBool);
            const bool v = QelXmlGetBoolAttribute(child, "val", false);
            constant.Set(&v, kQelValueBool, true);
        } else if (QelXmlIsElementNamed(child, "color")) {
            QelProperty constant = ShaderConstant(implementation, child, kQelDataTypeColor);
            const QelDouble3 v(ShaderUnit(QelXmlGetFloatAttribute(child, "valR", 0.0f)),
                               ShaderUnit(QelXmlGetFloatAttribute(child, "valG", 0.0f)),
                               ShaderUnit(QelXmlGetFloatAttribute(child, "valB", 0.0f)));
            constant.Set(&v, kQelValueVector, true);
        } else if (QelXmlIsElementNamed(child, "string")) {
            QelProperty constant = ShaderConstant(implementation, child, kQelDataTypeZString);
            const QelString v = QelXmlGetAttribute(child, "val");
            constant.Set(&v, kQelValueString, true);
        }
    }
}

void QelReadBindingTableElement(xmlNode* element, QelBindingTable* table)
{
    if (!element || !table) return;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (!ShaderIsElement(child)) continue;
        if (QelXmlIsElementNamed(child, "map_interface"))
            QelReadInterfaceMapping(child, table->AddNewEntry());
        else if (QelXmlIsElementNamed(child, "map_bindings"))
            QelReadBindingsMapping(child, table->AddNewEntry());
        else if (QelXmlIsElementNamed(child, "map_operator"))
            QelReadOperatorMapping(child, table->AddNewEntry());
        else if (QelXmlIsElementNamed(child, "desc"))
            ShaderReadLocation(child, table, table->DescRelativeURL, table->DescAbsoluteURL, table->DescTAG);
        else if (QelXmlIsElementNamed(child, "code"))
            ShaderReadLocation(child, table, table->CodeRelativeURL, table->CodeAbsoluteURL, table->CodeTAG);
    }
}

void QelReadBindingOperatorElement(xmlNode* element, QelBindingOperator* op)
{
    if (!element || !op) return;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (!ShaderIsElement(child)) continue;
        if (QelXmlIsElementNamed(child, "map_interface"))
            QelReadInterfaceMapping(child, op->AddNewEntry());
        else if (QelXmlIsElementNamed(child, "map_operator"))
            QelReadOperatorMapping(child, op->AddNewEntry());
        else if (QelXmlIsElementNamed(child, "map_constant"))
            QelReadConstantMapping(child, op->AddNewEntry());
    }
}

void QelReadInterfaceMapping(xmlNode* element, QelBindingTableEntry& entry)
{
    ShaderReadMapping(element, entry, QelPropertyEntrySide(&entry, true, true));
}

void QelReadBindingsMapping(xmlNode* element, QelBindingTableEntry& entry)
{
    ShaderReadMapping(element, entry, QelBindingsEntrySide(&entry, true, true));
}

void QelReadOperatorMapping(xmlNode* element, QelBindingTableEntry& entry)
{
    ShaderReadMapping(element, entry, QelOperatorEntrySide(&entry, true, true));
}

void QelReadConstantMapping(xmlNode* element, QelBindingTableEntry& entry)
{
    ShaderReadMapping(element, entry, QelConstantEntrySide(&entry, true, true));
}
