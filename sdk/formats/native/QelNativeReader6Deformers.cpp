// QelNativeReader6 and QelNativeReader5: skin, cluster and vertex-cache deformer records, the
// "Link" records that carry clusters inside geometry records and the "Shape" records that carry
// blend-shape targets. A cluster's transform is its link matrix times its own; version-6 link
// records form that product on the matrices' affine parts, as the files that carry them expect.
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeLayerReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelNodeAttribute.h"

#include <cstring>
#include <vector>

namespace {

QelAffineMatrix Affine(const QelMatrix& matrix)
{
    QelAffineMatrix affine;
    std::memcpy(affine.data, matrix.data, sizeof affine.data);
    return affine;
}

// Sixteen numbers of the field (missing ones 0); identity when the field is absent.
QelMatrix ReadMatrix(QelNativeFile& file, const char* field, bool& present)
{
    QelMatrix matrix;
    present = file.BeginReadField(field);
    if (!present) return matrix;
    int count = 0;
    QelNativeNumbers<double> numbers;
    const double* values = numbers.Read(file, count);
    for (int i = 0; i < 16; ++i) matrix.data[i] = i < count ? values[i] : 0.0;
    file.EndReadField();
    return matrix;
}

// What a cluster record holds besides its mode, user data, indexes and weights.
struct ClusterMatrices {
    QelMatrix transform;
    QelMatrix link;
    QelMatrix associate;
    bool hasAssociate = false;
    QelString associateName;
};

// Mode, user data, indexes and weights (one weight per index, missing ones 0), then the matrices.
ClusterMatrices ReadClusterFields(QelNativeFile& file, QelCluster* cluster)
{
    cluster->SetMode(0);
    if (file.BeginReadField("Mode")) {
        const QelString word(file.ReadString());
        cluster->SetMode(word.CompareNoCase("Additive") == 0 ? 1 : word.CompareNoCase("Total1") == 0 ? 2 : 0);
        file.EndReadField();
    }
    if (file.BeginReadField("UserData")) {
        const QelString id(file.ReadString());
        cluster->SetUserData(id, file.ReadString());
        file.EndReadField();
    }
    int count = 0;
    if (file.BeginReadField("Indexes")) {
        QelNativeNumbers<int> numbers;
        const int* values = numbers.Read(file, count);
        if (!cluster->SetIndexCount(count)) count = 0;
        for (int i = 0; i < count; ++i) {
            cluster->GetIndexes()[i] = values[i];
            cluster->GetWeights()[i] = 0.0;
        }
        file.EndReadField();
    }
    if (count > 0 && file.BeginReadField("Weights")) {
        int available = 0;
        QelNativeNumbers<double> numbers;
        const double* values = numbers.Read(file, available);
        for (int i = 0; i < count && i < available; ++i) cluster->GetWeights()[i] = values[i];
        file.EndReadField();
    }
    ClusterMatrices matrices;
    bool present = false;
    matrices.transform = ReadMatrix(file, "Transform", present);
    matrices.link = ReadMatrix(file, "TransformLink", present);
    if (file.BeginReadField("AssociateModel")) {
        matrices.associateName = file.GetValueCount() > 0 ? QelString(file.ReadString()) : QelString();
        if (file.BeginReadBlock()) {
            matrices.associate = ReadMatrix(file, "Transform", matrices.hasAssociate);
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    const QelMatrix parent = ReadMatrix(file, "TransformParent", present);
    if (present) cluster->SetTransformParentMatrix(Affine(parent));
    return matrices;
}

QelString AfterFirstColons(const QelString& text)
{
    const char* colons = std::strstr(text.Buffer(), "::");
    return colons ? QelString(colons + 2) : text;
}

} // namespace

// ---- Deformer objects -------------------------------------------------------------------------

bool QelNativeReader6::ReadDeformerSkin(QelSkin* skin)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    ReadObjectProperties(skin);
    if (file.BeginReadField("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(file.ReadDouble());
        file.EndReadField();
    }
    return true;
}

bool QelNativeReader6::ReadDeformerCluster(QelCluster* cluster)
{
    GetFile()->ReadIntField("Version", 100);
    ReadObjectProperties(cluster);
    ApplyClusterObjectFields(cluster);
    return true;
}

void QelNativeReader6::ApplyClusterObjectFields(QelCluster* cluster)
{
    const ClusterMatrices m = ReadClusterFields(*GetFile(), cluster);
    cluster->SetTransformMatrix(Affine(m.link * m.transform));
    cluster->SetTransformLinkMatrix(Affine(m.link));
    if (m.hasAssociate) cluster->SetTransformAssociateModelMatrix(Affine(m.link * m.associate));
}

bool QelNativeReader6::ReadDeformerVertexCache(QelVertexCacheDeformer* deformer)
{
    GetFile()->ReadIntField("Version", 100);
    ReadObjectProperties(deformer);
    return true;
}

bool QelNativeReader5::ReadDeformerSkin(QelSkin* skin)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    skin->SetMultiLayer(file.ReadIntField("MultiLayer", 0) != 0);
    ReadProperties5(skin);
    if (file.BeginReadField("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(file.ReadDouble());
        file.EndReadField();
    }
    return true;
}

bool QelNativeReader5::ReadDeformerCluster(QelCluster* cluster)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    cluster->SetMultiLayer(file.ReadIntField("MultiLayer", 0) != 0);
    ReadProperties5(cluster);
    ApplyClusterObjectFields(cluster);
    return true;
}

// ---- Link records -----------------------------------------------------------------------------

bool QelNativeReader6::ReadClusterLink(QelCluster* cluster)
{
    QelNativeFile& file = *GetFile();
    const bool v5 = RecordVersion() < 6;
    const QelString linked(file.ReadString());
    cluster->SetLinkName(v5 ? AfterFirstColons(linked) : linked);
    if (!file.BeginReadBlock()) return true;
    const ClusterMatrices m = ReadClusterFields(file, cluster);
    const QelAffineMatrix link = Affine(m.link);
    cluster->SetTransformLinkMatrix(link);
    if (v5) cluster->SetTransformMatrix(Affine(m.link * m.transform));
    else cluster->SetTransformMatrix(link * Affine(m.transform));
    if (m.hasAssociate) cluster->SetTransformAssociateModelMatrix(link * Affine(m.associate));
    if (!m.associateName.IsEmpty()) cluster->SetAssociateModelName(v5 ? AfterFirstColons(m.associateName) : m.associateName);
    file.EndReadBlock();
    return true;
}

bool QelNativeReader6::ReadLinkList(QelGeometry* geometry)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager || !mImpl->GetRecordOption("Import|AdvOptGrp|FileFormat|Qel|Link", true)) return true;
    // A geometry that had a skin before its first link keeps it; the clusters then stay unattached.
    const bool hadSkin = geometry->GetDeformerCount(kQelDeformerSkin) > 0;
    QelSkin* skin = nullptr;
    while (file.BeginReadField("Link")) {
        QelCluster* cluster = QelCluster::Create(manager, "");
        if (cluster && ReadClusterLink(cluster)) {
            if (!hadSkin && !skin) {
                skin = QelSkin::Create(manager, "");
                if (skin) geometry->AddDeformer(skin);
            }
            if (skin) skin->AddCluster(cluster);
        } else if (cluster) {
            cluster->Destroy();
        }
        file.EndReadField();
    }
    return true;
}

// ---- Shape records ----------------------------------------------------------------------------

bool QelNativeReader6::ReadShape(QelShape* shape, QelGeometry* base)
{
    QelNativeFile& file = *GetFile();
    if (!file.BeginReadBlock()) return true;
    std::vector<int> indices;
    if (file.BeginReadField("Indexes")) {
        int count = 0;
        QelNativeNumbers<int> numbers;
        const int* values = numbers.Read(file, count);
        indices.assign(values, values + count);
        file.EndReadField();
    }
    // Offsets past the index list are not read; an index outside the points changes nothing.
    auto addOffsets = [&](const double* values, int count, QelVector4* points, int pointCount) {
        for (int i = 0; i < count / 3 && i < int(indices.size()); ++i) {
            const int at = indices[size_t(i)];
            if (at < 0 || at >= pointCount) continue;
            points[at].x += values[3 * i];
            points[at].y += values[3 * i + 1];
            points[at].z += values[3 * i + 2];
        }
    };
    if (file.BeginReadField("Vertices")) {
        int count = 0;
        QelNativeNumbers<double> numbers;
        const double* values = numbers.Read(file, count);
        const int points = base->GetControlPointsCount();
        if (static_cast<QelGeometryBase*>(shape) != base && shape->SetControlPointCount(points)) {
            const QelVector4* from = base->GetControlPoints();
            QelVector4* to = shape->GetControlPoints();
            for (int i = 0; from && to && i < points; ++i) to[i] = from[i];
        }
        if (QelVector4* to = shape->GetControlPoints()) addOffsets(values, count, to, shape->GetControlPointsCount());
        file.EndReadField();
    }
    if (base->GetAttributeType() == QelAttributeType::Mesh) {
        if (shape->GetLayerCount() == 0) shape->CreateLayer();
        QelLayer* layer = shape->GetLayer(0);
        QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        // Version-5 shapes have no normal element of their own, so they carry no normals.
        if (layer && !normals && RecordVersion() >= 6) {
            normals = QelLayerElementNormal::Create(shape, "");
            layer->SetNormals(normals);
            const QelLayer* baseLayer = base->GetLayer(0);
            const QelLayerElementNormal* baseNormals = baseLayer ? baseLayer->GetNormals() : nullptr;
            QelLayerElementArray* target = normals ? normals->GetDirectArray() : nullptr;
            QelLayerElementArray* source = baseNormals ? baseNormals->GetDirectArray() : nullptr;
            if (target && source) {
                target->Resize(source->GetCount());
                for (int i = 0; i < source->GetCount() && target->GetCount() == source->GetCount(); ++i)
                    target->SetAt(i, source->GetAt<QelVector4>(i));
            }
        }
        if (normals) {
            normals->SetMappingMode(QelMappingMode::ByControlPoint);
            normals->SetReferenceMode(QelReferenceMode::Direct);
            QelLayerElementArray* direct = normals->GetDirectArray();
            if (direct && direct->GetCount() > 0 && file.BeginReadField("Normals")) {
                int count = 0;
                QelNativeNumbers<double> numbers;
                const double* values = numbers.Read(file, count);
                if (QelVector4* items = direct->GetLocked<QelVector4>(kQelArrayLockReadWrite)) {
                    addOffsets(values, count, items, direct->GetCount());
                    direct->Release(&items);
                }
                file.EndReadField();
            }
        }
    }
    file.EndReadBlock();
    return true;
}

bool QelNativeReader6::ReadShapeList(QelGeometry* geometry)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager || !mImpl->GetRecordOption("Import|AdvOptGrp|FileFormat|Qel|Shape", true)) return true;
    const bool v5 = RecordVersion() < 6;
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "");
    if (!blendShape) return false;
    geometry->AddDeformer(blendShape);
    QelString blendShapeName;
    for (bool first = true; file.BeginReadField("Shape"); first = false) {
        const QelString name = AfterFirstColons(QelString(file.ReadString()));
        QelShape* shape = QelShape::Create(manager, name);
        if (!shape) {
            file.EndReadField();
            return false;
        }
        // Version 6: "Face.Smile" makes the channel "Smile", and the first shape names the blend
        // shape "Face"; version 5 leaves both unnamed.
        const int dot = name.ReverseFind('.');
        QelString channelName;
        if (!v5) {
            channelName = dot >= 0 ? name.Mid(size_t(dot) + 1) : name;
            if (first && dot >= 0) blendShapeName = name.Left(size_t(dot));
        }
        if (!ReadShape(shape, geometry)) {
            shape->Destroy();
            file.EndReadField();
            continue;
        }
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, channelName);
        if (!channel) {
            shape->Destroy();
            file.EndReadField();
            return false;
        }
        if (!blendShape->AddBlendShapeChannel(channel) || !channel->AddTargetShape(shape, 100.0)) {
            shape->Destroy();
            channel->Destroy();
        }
        file.EndReadField();
    }
    if (v5) return true;
    blendShape->SetName(blendShapeName);
    if (blendShape->GetBlendShapeChannelCount() == 0) blendShape->Destroy();
    return true;
}
