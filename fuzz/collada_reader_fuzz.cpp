// Reads arbitrary bytes as a COLLADA document from memory into a scene: whatever the document
// says, the read must end with a result and a scene whose meshes index only their own control
// points and layer-element items, never overrun, hang or allocate what the bytes do not back.
// One manager and scene serve many runs (FuzzSceneSession.h); the checks look at what a run added.
// The same bytes are also parsed from a file as the reader's file form parses them, and the tree
// walked whole.
#include "sdk/core/QelXmlUtils.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include "fuzz/FuzzSceneSession.h"
#include "fuzz/FuzzScratch.h"

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void CheckMesh(QelMesh* mesh)
{
    FuzzCheck(mesh->ValidatePolygonVertices());
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        QelLayer* layer = mesh->GetLayer(l);
        for (int type = 1; layer && type <= QelLayer::kElementTypeCount; ++type) {
            QelLayerElement* element = layer->GetLayerElementOfType(type);
            if (!element || type == 4) continue;
            const int items = element->GetDirectArray() ? element->GetDirectArray()->GetCount() : 0;
            if (element->GetReferenceMode() == QelReferenceMode::Direct) {
                // A direct element covers every item its mapping asks for.
                if (element->GetMappingMode() == QelMappingMode::ByControlPoint)
                    FuzzCheck(items >= mesh->GetControlPointsCount());
                if (element->GetMappingMode() == QelMappingMode::ByPolygonVertex)
                    FuzzCheck(items >= mesh->GetPolygonVertexCount());
                continue;
            }
            QelLayerElementArray* indices = element->GetIndexArray();
            for (int i = 0; indices && i < indices->GetCount(); ++i) {
                const int index = indices->GetAt<int>(i);
                FuzzCheck(index >= 0 && index < items);
            }
        }
    }
}

void CheckLine(QelLine* line)
{
    for (int i = 0; i < line->GetIndexArraySize(); ++i) {
        const int point = line->GetPointIndexAt(i);
        FuzzCheck(point >= 0 && point < line->GetControlPointsCount());
    }
}

size_t Length(const xmlChar* text) { return text ? std::strlen(reinterpret_cast<const char*>(text)) : 0; }

bool ReadWhole(xmlNode* node, void* context)
{
    size_t& bytes = *static_cast<size_t*>(context);
    bytes += Length(node->name);
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) bytes += Length(node->content);
    if (node->type != XML_ELEMENT_NODE) return true;
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
        for (xmlNode* value = attribute->children; value; value = value->next) bytes += Length(value->content);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    static FuzzSceneSession session;
    session.Renew();
    QelScene* scene = session.scene;
    const QelProperty& members = scene->GetRootProperty();
    const int before = members.GetSourceObjectCount();
    QelStatus status;
    {
        QelColladaReader reader(session.manager, 0, &status);
        if (reader.OpenMemory(data, size, "/fuzz/input.dae")) {
            const bool ok = reader.Read(scene);
            FuzzCheck(ok || status.GetCode() != 0);
        } else {
            FuzzCheck(status.GetCode() != 0);
        }
    }
    for (int i = 0; i < members.GetSourceObjectCount(QelMesh::ClassId); ++i)
        CheckMesh(static_cast<QelMesh*>(members.GetSourceObject(QelMesh::ClassId, i)));
    for (int i = 0; i < members.GetSourceObjectCount(QelLine::ClassId); ++i)
        CheckLine(static_cast<QelLine*>(members.GetSourceObject(QelLine::ClassId, i)));
    session.TrimTo(before);

    static FuzzScratch scratch("colladafuzz", "input.dae");
    if (scratch.WriteInput(data, size)) {
        QelXmlBulkDocument document;
        constexpr int kOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
        if (xmlNode* root = document.ReadFile(scratch.input.c_str(), kOptions)) {
            FuzzCheck(root->type == XML_ELEMENT_NODE);
            // Every node, name, attribute value and text is read whole.
            size_t bytes = 0;
            QelXmlWalk(root, &ReadWhole, &bytes);
            FuzzCheck(bytes > 0);
        }
    }
    return 0;
}
