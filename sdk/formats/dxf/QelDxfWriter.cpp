#include "sdk/formats/dxf/QelDxfWriter.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/dxf/QelDxfColours.h"
#include "sdk/formats/obj/QelDeformationBaking.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/formats/obj/QelObjTextWriter.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelSceneNameConverter.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "platform/PlatformFileSystem.h"

namespace QelDxfOutput {

constexpr const char* kWriteFailed = "Unable to write the file";
constexpr int kNurbsNotification = 9;

constexpr const char* kHeader = "999\nQEL Drafnel (*.DXF) exporter\n"
                                "  0\nSECTION\n  2\nHEADER\n"
                                "  9\n$ACADVER\n  1\nAC1008\n"
                                "  9\n$UCSORG\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                "  9\n$UCSXDIR\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
                                "  9\n$TILEMODE\n 70\n   1\n"
                                "  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n"
                                "  0\nENDSEC\n"
                                "  0\nSECTION\n  2\nTABLES\n";
constexpr const char* kLineTypes = "  0\nTABLE\n  2\nLTYPE\n 70\n   1\n"
                                   "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n   64\n  3\nSolid line\n 72\n   65\n 73\n   0\n"
                                   " 40\n0.0\n  0\nENDTAB\n"
                                   "  0\nTABLE\n  2\nLAYER\n 70\n";
constexpr const char* kBlocks = "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
                                "  0\nSECTION\n  2\nENTITIES\n";
constexpr const char* kOrigin = " 10\n0.0\n 20\n0.0\n 30\n0.0\n";

// Geometry the writer turns into triangle meshes: meshes, NURBS, patches and NURBS surfaces.
bool IsTriangulated(const QelNodeAttribute* attribute)
{
    if (!attribute) return false;
    const int type = int(attribute->GetAttributeType());
    return type == 4 || type == 5 || type == 6 || type == 16;
}

// The nodes below the root, each before its children: deep hierarchies stay off the call stack.
template <typename Visit> void ForEachNode(QelNode* root, Visit visit)
{
    QelArray<QelNode*> pending;
    for (int i = root ? root->GetChildCount() - 1 : -1; i >= 0; --i) pending.Add(root->GetChild(i));
    while (pending.GetCount() > 0) {
        QelNode* node = pending.RemoveLast();
        if (!node) continue;
        visit(*node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i) pending.Add(node->GetChild(i));
    }
}

// The colour number of a material: "DiffuseColor" times "DiffuseFactor" (1 without one); black
// without a diffuse colour, and for no material.
int MaterialColourIndex(const QelObject* material)
{
    double rgb[3] = {0.0, 0.0, 0.0};
    const QelProperty colour = material ? material->FindProperty("DiffuseColor") : QelProperty();
    if (colour.IsValid()) {
        const QelProperty factor = material->FindProperty("DiffuseFactor");
        const double scale = factor.IsValid() ? factor.Get<double>() : 1.0;
        const QelDouble3 diffuse = colour.Get<QelDouble3>();
        for (int i = 0; i < 3; ++i) rgb[i] = diffuse.data[i] * scale;
    }
    return QelDxfColours::ColourIndex(rgb[0], rgb[1], rgb[2]);
}

void Pair(QelObjTextWriter& out, const char* code, long long value)
{
    out.Text(code).Text("\n   ").Integer(value).Text("\n");
}

void NamePair(QelObjTextWriter& out, const char* code, const char* name)
{
    out.Text(code).Text("\n").Name(name).Text("\n");
}

void DecimalPair(QelObjTextWriter& out, const char* code, double value)
{
    out.Text(code).Text("\n").Decimal(value).Text("\n");
}

} // namespace QelDxfOutput

QelWriter* QelDxfWriter::Create(QelManager* manager, QelExporter* exporter, int, int id)
{
    QelDxfWriter* writer = QelNew<QelDxfWriter>(manager, id, exporter ? &exporter->GetStatus() : nullptr);
    if (writer && exporter) writer->SetIOSettings(exporter->GetIOSettings());
    return writer;
}

QelDxfWriter::QelDxfWriter(QelManager* manager, int writerId, QelStatus* status)
    : QelWriter(manager, writerId, status), mFile(QelNew<QelFile>()), mRecord(manager)
{
}

QelDxfWriter::~QelDxfWriter()
{
    CloseOutputFile();
    QelDelete(mFile);
}

bool QelDxfWriter::CreateOutputStream(QelStream*, void*) { return false; }

bool QelDxfWriter::CreateOutputFile(const char* path)
{
    CloseOutputFile();
    // The target's folder is made; then the shared check (no folder, no read-only target) and an
    // exclusive temporary file beside it.
    QelString temporary;
    const QelString folder = path ? QelPathUtils::GetFolderName(path) : QelString();
    if (!folder.IsEmpty() && QelFileUtils::MayReplace(path)) QelPathUtils::CreateFolder(folder);
    if (mFile && path && *path && mFile->CreateTemporaryBeside(path, false, temporary)) {
        mPath = path;
        mTemporary = temporary;
        return true;
    }
    QelObjFileSupport::SetFailure(mStatus, "File not opened");
    return false;
}

bool QelDxfWriter::CloseOutputFile()
{
    if (mFile && mFile->IsOpen()) mFile->Close();
    if (!mTemporary.IsEmpty()) QelFileUtils::Delete(mTemporary);
    mTemporary.Clear();
    mPath.Clear();
    return true;
}

bool QelDxfWriter::IsOutputFileOpen() { return mFile && mFile->IsOpen(); }

bool QelDxfWriter::GetWriteOptions() { return true; }

bool QelDxfWriter::PrepareScene(QelScene* scene)
{
    mRecord.Remember(scene);
    QelSceneNameConverter names(scene);
    names.Convert(3);
    return true;
}

bool QelDxfWriter::RestoreScene(QelScene*) { return false; }

bool QelDxfWriter::Finish(bool written)
{
    bool ok = mFile->Close() && written;
    if (ok) ok = QelFileUtils::CommitTemporary(mTemporary, mPath);
    else QelFileUtils::Delete(mTemporary);
    mTemporary.Clear();
    mPath.Clear();
    return ok;
}

bool QelDxfWriter::Write(QelDocument* document)
{
    QelScene* scene = QelObjFileSupport::SceneOf(document, IsOutputFileOpen(), mStatus);
    if (!scene) return false;
    PrepareScene(scene);
    mTriangulate = mIOSettings ? mIOSettings->GetBoolProp(kTriangulateOption, true) : true;
    mDeformation = mIOSettings ? mIOSettings->GetBoolProp(kDeformationOption, true) : true;

    QelNode* root = scene->GetRootNode();
    const int children = root ? root->GetChildCount() : 0;
    long long total = 0;
    QelDxfOutput::ForEachNode(root, [&](QelNode&) { ++total; });

    bool written = false;
    {
        QelObjTextWriter* out = QelNew<QelObjTextWriter>(*mFile);
        if (out) {
            out->Text(QelDxfOutput::kHeader);
            if (children > 0) {
                out->Text(QelDxfOutput::kLineTypes).Text("   ").Integer(total).Text("\n");
                WriteLayers(root, *out);
                out->Text("  0\nENDTAB\n");
            }
            out->Text(QelDxfOutput::kBlocks);
            WriteEntities(root, *out);
            out->Text("  0\nENDSEC\n  0\nEOF\n");
            written = out->Flush();
            QelDelete(out);
        }
    }
    mRecord.Restore();
    // Only a drawing written whole replaces the target.
    if (!Finish(written)) {
        QelObjFileSupport::SetFailure(mStatus, QelDxfOutput::kWriteFailed);
        return false;
    }
    return true;
}

void QelDxfWriter::WriteLayers(QelNode* root, QelObjTextWriter& out)
{
    QelDxfOutput::ForEachNode(root, [&](QelNode& node) {
        if (!mAllNodes && !node.GetVisibility()) return;
        QelNodeAttribute* attribute = node.GetNodeAttribute();
        if (!attribute) return;
        // Whatever the Triangulate option says: the faces go out as triangles, from a copy the
        // node holds for the write.
        if (QelDxfOutput::IsTriangulated(attribute)) mRecord.Triangulate(attribute);
        if (!QelCast<QelMesh>(node.GetNodeAttribute())) return;
        const int materials = node.GetMaterialCount();
        int colour = QelDxfOutput::MaterialColourIndex(materials > 0 ? node.GetMaterial(materials - 1) : nullptr);
        if (!node.GetVisibility()) colour = -colour;
        out.Text("  0\nLAYER\n");
        QelDxfOutput::NamePair(out, "  2", node.GetName());
        out.Text(" 70\n   0\n");
        QelDxfOutput::Pair(out, " 62", colour);
        out.Text("  6\nCONTINUOUS\n");
    });
}

void QelDxfWriter::WriteEntities(QelNode* root, QelObjTextWriter& out)
{
    QelDxfOutput::ForEachNode(root, [&](QelNode& node) {
        if (!mAllNodes && !node.GetVisibility()) return;
        QelNodeAttribute* attribute = node.GetNodeAttribute();
        if (!attribute) return;
        if (QelMesh* mesh = QelCast<QelMesh>(attribute)) {
            WritePolyline(node, *mesh, out);
        } else if (int(attribute->GetAttributeType()) == 16) {
            QelUserNotification* notification = mManager ? mManager->GetUserNotification() : nullptr;
            if (!notification) return;
            notification->AddEntry(QelDxfOutput::kNurbsNotification, "Unsupported NURBS",
                                   "The QEL plug-in does not support NURBS in DXF format. The following NURBS "
                                   "object(s) will not be exported: ",
                                   kQelNotificationWarning);
            notification->AddDetail(QelDxfOutput::kNurbsNotification, QelString(node.GetName()));
        }
    });
}

void QelDxfWriter::WritePolyline(QelNode& node, QelMesh& mesh, QelObjTextWriter& out)
{
    const QelAffineMatrix global = node.EvaluateGlobalTransform(QelTime(QelTime::kInfinite));
    const int pointCount = mesh.GetControlPointsCount();
    const int polygonCount = mesh.GetPolygonCount();
    const int materialCount = node.GetMaterialCount();
    const char* name = node.GetName();

    // The material of each control point or polygon, as the mesh's material element maps them.
    QelLayer* layer = mesh.GetLayer(0);
    QelLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    const QelMappingMode mapping = element ? element->GetMappingMode() : QelMappingMode::None;
    QelLayerElementArray* indices = element ? element->GetIndexArray() : nullptr;
    auto materialColour = [&](int i) {
        const int entry = indices && i >= 0 && i < indices->GetCount() ? indices->GetAt<int>(i) : -1;
        return entry >= 0 && entry < materialCount ? QelDxfOutput::MaterialColourIndex(node.GetMaterial(entry)) : -1;
    };

    out.Text("  0\nPOLYLINE\n");
    QelDxfOutput::NamePair(out, "  8", name);
    const int nodeColour = materialCount > 0 ? QelDxfOutput::MaterialColourIndex(node.GetMaterial(materialCount - 1)) : 0;
    if (materialCount > 0) QelDxfOutput::Pair(out, " 62", nodeColour);
    out.Text(" 66\n   1\n").Text(QelDxfOutput::kOrigin).Text(" 70\n   64\n");
    QelDxfOutput::Pair(out, " 71", pointCount);
    QelDxfOutput::Pair(out, " 72", polygonCount);

    // The positions are baked on a copy: the scene's mesh keeps its own.
    QelArray<QelVector4> points;
    const QelVector4* own = mesh.GetControlPoints();
    if (pointCount > 0 && own && points.Resize(pointCount)) {
        for (int i = 0; i < pointCount; ++i) points[i] = own[i];
        if (mDeformation && QelDeformationBaking::IsDeformed(mesh)) {
            QelDeformationBaking::BakeShapes(mesh, points.GetArray(), pointCount);
            QelDeformationBaking::BakeSkin(mesh, global, points.GetArray(), pointCount);
        }
    }
    for (int i = 0; i < points.GetCount(); ++i) {
        out.Text("  0\nVERTEX\n");
        QelDxfOutput::NamePair(out, "  8", name);
        if (mapping == QelMappingMode::ByControlPoint) {
            const int colour = materialColour(i);
            if (colour >= 0) QelDxfOutput::Pair(out, " 62", colour);
        }
        const QelVector4 p = global.TransformPoint(points[i]);
        QelDxfOutput::DecimalPair(out, " 10", p.x);
        QelDxfOutput::DecimalPair(out, " 20", p.y);
        QelDxfOutput::DecimalPair(out, " 30", p.z);
        out.Text(" 70\n   192\n");
    }

    const QelArray<int>& vertices = mesh.GetPolygonVertexArray();
    // A corner's number: its control point plus 1, or 0 when it cannot be read.
    auto corner = [&](int p, int v) -> long long {
        const int k = mesh.GetPolygonVertex(p, v);
        return k >= 0 && k < pointCount ? k + 1 : 0;
    };
    for (int p = 0; p < polygonCount; ++p) {
        const int n = mesh.GetPolygonSize(p);
        const int start = mesh.GetPolygonStart(p);
        if (n < 0 || start < 0 || int64_t(start) + n > vertices.GetCount()) continue;
        out.Text("  0\nVERTEX\n");
        QelDxfOutput::NamePair(out, "  8", name);
        int faceColour = nodeColour;
        if (mapping == QelMappingMode::ByPolygon) {
            const int colour = materialColour(p);
            if (colour >= 0) {
                QelDxfOutput::Pair(out, " 62", colour);
                faceColour = colour;
            }
        } else if (nodeColour > 0) {
            QelDxfOutput::Pair(out, " 62", nodeColour);
        }
        out.Text(QelDxfOutput::kOrigin).Text(" 70\n   128\n");
        if (n <= 4) {
            static constexpr const char* kCodes[4] = {" 71", " 72", " 73", " 74"};
            for (int k = 0; k < n; ++k) QelDxfOutput::Pair(out, kCodes[k], corner(p, n - 1 - k));
            continue;
        }
        // Larger polygons go out as a fan of triangles from their first corner.
        QelDxfOutput::Pair(out, " 71", corner(p, 2));
        QelDxfOutput::Pair(out, " 72", corner(p, 1));
        QelDxfOutput::Pair(out, " 73", corner(p, 0));
        for (int k = 2; k <= n - 2; ++k) {
            out.Text("  0\nVERTEX\n");
            QelDxfOutput::NamePair(out, "  8", name);
            if (faceColour > 0) out.Text(" 62\n ").Integer(faceColour).Text("\n");
            out.Text(QelDxfOutput::kOrigin).Text(" 70\n   128\n");
            QelDxfOutput::Pair(out, " 71", corner(p, k + 1));
            QelDxfOutput::Pair(out, " 72", corner(p, k));
            QelDxfOutput::Pair(out, " 73", corner(p, 0));
        }
    }
    out.Text("  0\nSEQEND\n");
}
