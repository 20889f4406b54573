// QelNativeReader7: skin, cluster, blend-shape, blend-shape channel, vertex-cache deformer, cache
// and constraint records, and the two legacy forms kept inside geometry records ("Link" fields
// that carry clusters, "Shape" fields that carry blend-shape targets).
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kConstraintOption = "Import|AdvOptGrp|FileFormat|Qel|Constraint";
constexpr const char* kLinkOption = "Import|AdvOptGrp|FileFormat|Qel|Link";

QelAffineMatrix AsAffine(const QelDouble4x4& matrix)
{
    QelAffineMatrix affine;
    std::memcpy(affine.data, matrix.data, sizeof affine.data);
    return affine;
}

// "Additive" 1, "Total1" 2, any other word 0.
int ClusterModeOf(const char* word)
{
    const QelString text(word);
    if (text.CompareNoCase("Additive") == 0) return 1;
    return text.CompareNoCase("Total1") == 0 ? 2 : 0;
}

// The "Mode" (mode 0 when absent) and "UserData" fields of clusters and legacy links.
void ReadClusterModeAndUserData(QelNativeFile& file, QelCluster* cluster)
{
    cluster->SetMode(0);
    if (file.BeginReadField("Mode")) {
        cluster->SetMode(ClusterModeOf(file.ReadString()));
        file.EndReadField();
    }
    if (file.BeginReadField("UserData")) {
        const QelString id = file.ReadString();
        cluster->SetUserData(id, file.ReadString());
        file.EndReadField();
    }
}

// "Indexes", then as many weights from the weights field (missing ones zero): clusters and
// blend skins. The entries are stored through the deformer's own count, index and weight access.
template <typename SetCount, typename Indices, typename Weights>
void ReadIndexesAndWeights(QelNativeReader7& reader, QelNativeFile& file, const char* weightsField, SetCount setCount,
                           Indices indices, Weights weights)
{
    int count = 0;
    if (file.BeginReadField("Indexes")) {
        const int* values = file.ReadArrayInt(count);
        if (setCount(count))
            std::copy(values, values + count, indices());
        else
            count = 0;
        file.EndReadField();
    }
    if (count > 0 && file.BeginReadField(weightsField)) {
        reader.ReadDoubleBuffer(count, weights());
        file.EndReadField();
    }
}

} // namespace

QelMatrix QelNativeReader7::ReadMatrixField(const char* field, bool& present)
{
    QelNativeFile& file = *GetFile();
    QelMatrix matrix;
    present = file.BeginReadField(field);
    if (!present) return matrix;
    // Up to 16 values of the array; the rest of the 16 are zero.
    ReadDoubleBuffer(16, matrix.data);
    file.EndReadField();
    return matrix;
}

// ---- Clusters and skins -----------------------------------------------------------------------

bool QelNativeReader7::ReadCluster(QelCluster* cluster)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    ReadObjectProperties(cluster);
    ReadClusterModeAndUserData(file, cluster);
    ReadIndexesAndWeights(*this, file, "Weights", [cluster](int count) { return cluster->SetIndexCount(count); },
                          [cluster] { return cluster->GetIndexes(); }, [cluster] { return cluster->GetWeights(); });
    bool present = false;
    const QelMatrix transform = ReadMatrixField("Transform", present);
    if (present) cluster->SetTransformMatrix(AsAffine(transform));
    const QelMatrix link = ReadMatrixField("TransformLink", present);
    if (present) {
        cluster->SetTransformMatrix(AsAffine(link * transform));
        cluster->SetTransformLinkMatrix(AsAffine(link));
    }
    if (file.BeginReadField("AssociateModel")) {
        if (file.BeginReadBlock()) {
            const QelMatrix associate = ReadMatrixField("Transform", present);
            if (present) cluster->SetTransformAssociateModelMatrix(AsAffine(link * associate));
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    const QelMatrix parent = ReadMatrixField("TransformParent", present);
    if (present) cluster->SetTransformParentMatrix(AsAffine(parent));
    return true;
}

bool QelNativeReader7::ReadDeformerSkin(QelSkin* skin)
{
    QelNativeFile& file = *GetFile();
    const int version = file.ReadIntField("Version", 100);
    ReadObjectProperties(skin);
    if (file.BeginReadField("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(file.ReadDouble());
        file.EndReadField();
    }
    if (version < 101) return true;
    skin->SetSkinningType(0);
    if (file.BeginReadField("SkinningType")) {
        const QelString word(file.ReadString());
        skin->SetSkinningType(word.CompareNoCase("Linear") == 0           ? 1
                              : word.CompareNoCase("DualQuaternion") == 0 ? 2
                              : word.CompareNoCase("Blend") == 0          ? 3
                                                                          : 0);
        file.EndReadField();
    }
    if (skin->GetSkinningType() != 3) return true;
    ReadIndexesAndWeights(*this, file, "BlendWeights", [skin](int count) { return skin->SetControlPointIWCount(count); },
                          [skin] { return skin->GetControlPointIndices(); },
                          [skin] { return skin->GetControlPointBlendWeights(); });
    return true;
}

bool QelNativeReader7::ReadBlendShape(QelBlendShape* blendShape)
{
    return ReadVersionAndProperties(blendShape, "Version", 100);
}

bool QelNativeReader7::ReadBlendShapeChannel(QelBlendShapeChannel* channel)
{
    QelNativeFile& file = *GetFile();
    file.ReadIntField("Version", 100);
    ReadObjectProperties(channel);
    if (file.BeginReadField("FullWeights")) {
        int count = 0;
        const double* values = file.ReadArrayDouble(count);
        if (channel->SetFullWeightCount(count))
            for (int i = 0; i < count; ++i) channel->GetTargetShapeFullWeights()[i] = values[i];
        file.EndReadField();
    }
    return true;
}

bool QelNativeReader7::ReadVertexCacheDeformer(QelVertexCacheDeformer* deformer)
{
    return ReadVersionAndProperties(deformer, "Version", 100);
}

bool QelNativeReader7::ReadCache(QelObject* cache)
{
    ReadVersionAndProperties(cache, "Version", 100);
    // A cache file missing at its absolute path is looked for beside the scene file by its
    // relative name; the relative name stays.
    const QelProperty relative = cache->FindProperty("CacheFileName");
    QelProperty absolute = cache->FindProperty("CacheAbsoluteFileName");
    QelString beside;
    if (relative.IsValid() && absolute.IsValid() && !QelFileUtils::Exists(absolute.GetString()) &&
        FindBesideScene(relative.GetString(), beside))
        absolute.Set(beside);
    return true;
}

// ---- Constraints ------------------------------------------------------------------------------

bool QelNativeReader7::ReadConstraint(QelConstraint* constraint)
{
    QelNativeFile& file = *GetFile();
    if (!mImpl->GetBoolOption(kConstraintOption, true)) return false;
    ReadObjectProperties(constraint);
    if (constraint->GetConstraintType() != kQelConstraintParent || !file.BeginReadField("Version")) return true;
    if (file.ReadInt() == 101) {
        // The first ".Offset R" property and its ".Offset T" companion take the six values.
        static constexpr char kRotation[] = ".Offset R";
        const size_t suffix = std::strlen(kRotation);
        for (QelProperty p = constraint->GetFirstProperty(); p.IsValid(); p = constraint->GetNextProperty(p)) {
            const QelString name = p.GetName();
            if (name.Length() < suffix || std::strcmp(name.Buffer() + name.Length() - suffix, kRotation) != 0) continue;
            if (file.BeginReadField("Offset")) {
                double values[6] = {};
                for (double& value : values) value = file.ReadDouble();
                const QelDouble3 rotation(values[0], values[1], values[2]);
                p.Set(&rotation, kQelValueVector, true);
                QelProperty translation = constraint->FindProperty(name.Left(name.Length() - suffix) + ".Offset T");
                const QelDouble3 offset(values[3], values[4], values[5]);
                if (translation.IsValid()) translation.Set(&offset, kQelValueVector, true);
                file.EndReadField();
            }
            break;
        }
    }
    file.EndReadField();
    return true;
}

// ---- Legacy links and shapes ------------------------------------------------------------------

bool QelNativeReader7::ReadLink(QelCluster* cluster)
{
    QelNativeFile& file = *GetFile();
    cluster->SetLinkName(file.ReadString());
    if (!file.BeginReadBlock()) return true;
    ReadClusterModeAndUserData(file, cluster);
    int count = 0;
    if (file.BeginReadField("Indexes")) {
        count = file.GetValueCount();
        if (!cluster->SetIndexCount(count)) count = 0;
        for (int i = 0; i < count; ++i) cluster->GetIndexes()[i] = file.ReadInt();
        file.EndReadField();
    }
    if (count > 0 && file.BeginReadField("Weights")) {
        for (int i = 0; i < count; ++i) cluster->GetWeights()[i] = file.ReadDouble();
        file.EndReadField();
    }
    bool present = false;
    const QelAffineMatrix transform = AsAffine(ReadMatrixField("Transform", present));
    const QelMatrix linkRead = ReadMatrixField("TransformLink", present);
    const QelAffineMatrix link = present ? AsAffine(linkRead) : cluster->GetTransformLinkMatrix();
    if (present) cluster->SetTransformLinkMatrix(link);
    cluster->SetTransformMatrix(link * transform);
    if (file.BeginReadField("AssociateModel")) {
        cluster->SetAssociateModelName(file.ReadString());
        if (file.BeginReadBlock()) {
            const QelMatrix associate = ReadMatrixField("Transform", present);
            if (present) cluster->SetTransformAssociateModelMatrix(link * AsAffine(associate));
            file.EndReadBlock();
        }
        file.EndReadField();
    }
    const QelMatrix parent = ReadMatrixField("TransformParent", present);
    if (present) cluster->SetTransformParentMatrix(AsAffine(parent));
    file.EndReadBlock();
    return true;
}

bool QelNativeReader7::ReadGeometryLinks(QelGeometry* geometry)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager || !mImpl->GetBoolOption(kLinkOption, true)) return true;
    QelSkin* skin = nullptr;
    while (file.BeginReadField("Link")) {
        QelCluster* cluster = QelCluster::Create(manager, "");
        if (cluster) ReadLink(cluster);
        if (!skin) {
            // A geometry with a skin already takes the clusters into its first skin.
            skin = static_cast<QelSkin*>(geometry->GetDeformerCount(kQelDeformerSkin) > 0
                                             ? geometry->GetDeformer(0, kQelDeformerSkin)
                                             : nullptr);
            if (!skin) {
                skin = QelSkin::Create(manager, "");
                if (skin) geometry->AddDeformer(skin);
            }
        }
        if (cluster && !(skin && skin->AddCluster(cluster))) cluster->Destroy();
        file.EndReadField();
    }
    return true;
}

bool QelNativeReader7::ReadGeometryShapes(QelGeometry* geometry)
{
    QelNativeFile& file = *GetFile();
    QelManager* manager = GetManager();
    if (!manager || !mImpl->GetBoolOption(QelNativeReader7Options::kShape, true) ||
        file.GetFieldInstanceCount("Shape") == 0)
        return true;
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "");
    if (!blendShape) return false;
    geometry->AddDeformer(blendShape);
    bool result = true;
    QelString blendShapeName;
    for (bool first = true; file.BeginReadField("Shape"); first = false) {
        const QelString name = QelObject::StripPrefix(file.ReadString());
        QelShape* shape = QelShape::Create(manager, name);
        if (!shape) {
            file.EndReadField();
            result = false;
            break;
        }
        ReadShapeBlock(shape);
        // "Face.Smile": the shape keeps the whole name, the channel is "Smile" and the first shape
        // names the blend shape "Face".
        const int dot = name.ReverseFind('.');
        const QelString channelName = dot >= 0 ? name.Mid(size_t(dot) + 1) : name;
        if (first && dot >= 0) blendShapeName = name.Left(size_t(dot));
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, channelName);
        if (!channel || !blendShape->AddBlendShapeChannel(channel) || !channel->AddTargetShape(shape, 100.0)) {
            shape->Destroy();
            if (channel) channel->Destroy();
        }
        file.EndReadField();
    }
    blendShape->SetName(blendShapeName);
    if (blendShape->GetBlendShapeChannelCount() == 0) blendShape->Destroy();
    return result;
}

// ---- Checks -----------------------------------------------------------------------------------

void QelNativeReader7::CheckDeformerIndices(QelScene* scene) { QelCheckNativeDeformerIndices(scene, mStatus); }
