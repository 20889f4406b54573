// QelNativeReader5: NURBS and patch attributes of model records, through the NURBS reading every
// native reader shares. Files of the newer layout give them layer elements; legacy files give them
// the per-geometry material, texture, link and shape lists instead.
#include "sdk/formats/native/QelNativeReader5.h"

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeNurbsReading.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelPatch.h"

bool QelNativeReader5::ReadNurbs(QelNurbs* nurbs)
{
    QelNativeFile& file = *GetFile();
    QelNativeSurfaceRules rules;
    rules.closedIsPeriodic = file.ReadIntField("NurbVersion", 0) <= 100;
    rules.multiplicities = true;
    rules.formErrorCode = kQelStatusInvalidParameter;
    rules.formError = "Type of nurb unknown";
    const bool valid = QelNativeNurbsReading(file, mStatus).ReadSurface(nurbs, "NurbOrder", rules);
    ReadSurfaceLists5(nurbs);
    return valid;
}

bool QelNativeReader5::ReadPatch(QelPatch* patch)
{
    GetFile()->ReadIntField("PatchVersion", 100);
    QelNativeNurbsReading(*GetFile(), mStatus).ReadPatch(patch);
    ReadSurfaceLists5(patch);
    return true;
}

void QelNativeReader5::ReadSurfaceLists5(QelGeometry* geometry)
{
    if (!GetFile()->IsNestedSceneMode()) {
        ReadGeometryLists(geometry);
        return;
    }
    ReadMaterialList5(geometry);
    ReadTextureList5(geometry);
    ReadLinkList(geometry);
    ReadShapeList(geometry);
    // Legacy surfaces end with an empty layer after what the lists made; layer 0's materials and
    // textures cover the whole surface.
    geometry->CreateLayer();
    if (QelLayer* layer = geometry->GetLayer(0)) {
        if (QelLayerElementMaterial* materials = layer->GetMaterials())
            materials->SetMappingMode(QelMappingMode::AllSame);
        if (QelLayerElementTexture* textures = layer->GetTextures(QelLayer::kFirstChannel))
            textures->SetMappingMode(QelMappingMode::AllSame);
    }
    QelCheckNativeLayerElements(geometry, mStatus);
}
