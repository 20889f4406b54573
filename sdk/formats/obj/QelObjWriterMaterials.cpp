// The OBJ writer's material library: the library file beside the output, one block per distinct
// (material, texture) pair the meshes use, and the diffuse images copied next to the output.
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/obj/QelObjFileSupport.h"
#include "sdk/formats/obj/QelObjTextWriter.h"
#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <functional>

namespace {

constexpr size_t kCopyBlock = 1 << 16;

QelDouble3 Colour(const QelProperty& property) { return property.Get<QelDouble3>(); }
double Mean(const QelDouble3& c) { return (c.data[0] + c.data[1] + c.data[2]) / 3.0; }

void ColourLine(QelObjTextWriter& mtl, const char* keyword, const QelDouble3& colour, double factor)
{
    const double values[3] = {colour.data[0] * factor, colour.data[1] * factor, colour.data[2] * factor};
    mtl.Line(keyword, values, 3);
}

void ScalarLine(QelObjTextWriter& mtl, const char* keyword, double value) { mtl.Line(keyword, &value, 1); }

// A material of another class: each colour only when it has the property, times its factor when
// it has that too.
void WriteOtherMaterial(QelObject& material, QelObjTextWriter& mtl)
{
    auto find = [&](const char* name) { return material.FindProperty(name, true); };
    const struct {
        const char* keyword;
        const char* colour;
        const char* factor;
    } lines[] = {{"Ka", "AmbientColor", "AmbientFactor"},
                 {"Kd", "DiffuseColor", "DiffuseFactor"},
                 {"Ks", "SpecularColor", "SpecularFactor"}};
    for (const auto& line : lines) {
        const QelProperty colour = find(line.colour);
        if (!colour.IsValid()) continue;
        const QelProperty factor = find(line.factor);
        ColourLine(mtl, line.keyword, Colour(colour), factor.IsValid() ? factor.Get<double>() : 1.0);
    }
    mtl.Text("illum 2\n");
    const QelProperty shininess = find("ShininessExponent");
    if (shininess.IsValid()) ScalarLine(mtl, "Ns", shininess.Get<double>() * 100.0);
    const QelProperty emissive = find("EmissiveColor");
    const QelProperty emissiveFactor = find("EmissiveFactor");
    if (emissive.IsValid() && emissiveFactor.IsValid())
        ScalarLine(mtl, "Tr", 1.0 - Mean(Colour(emissive)) * emissiveFactor.Get<double>());
    else if (emissiveFactor.IsValid())
        ScalarLine(mtl, "Tr", 1.0 - emissiveFactor.Get<double>());
    else if (emissive.IsValid())
        ScalarLine(mtl, "Tr", 1.0 - Mean(Colour(emissive)));
}

} // namespace

bool QelObjWriter::MaterialPairLess::operator()(const MaterialPair& a, const MaterialPair& b) const
{
    const std::less<QelObject*> before;
    return a.material != b.material ? before(a.material, b.material) : before(a.texture, b.texture);
}

bool QelObjWriter::OpenMaterialLibrary()
{
    // The output's name lowered with ".mtl" for its first ".obj", in the output's folder. Only the
    // name is lowered: the folder's letters name a folder of a case-sensitive file system.
    const QelString folder = QelPathUtils::GetFolderName(mPath);
    QelString name = QelPathUtils::GetFileName(mPath, true).ToLower();
    const int dot = name.Find(".obj");
    if (dot >= 0) name = name.Left(size_t(dot)) + ".mtl" + name.Mid(size_t(dot) + 4);
    const QelString path = folder.IsEmpty() ? name : QelPathUtils::Join(folder, name, false);
    mLibraryName = path;
    QelString opened;
    if (dot < 0 || !QelObjFileSupport::OpenReplacing(mMtlFile, path, opened, mMtlTemporary, nullptr)) return false;
    mMtlTarget = path;
    mLibraryName = name;
    return true;
}

QelString QelObjWriter::MaterialName(QelObject* material, QelObject* texture, QelObjTextWriter* mtl)
{
    const MaterialPair pair{material, texture};
    if (auto* written = mWritten.Find(pair)) return written->value;
    QelString name(material ? material->GetName() : "");
    name.FindAndReplace(" ", "_");
    name = mUniquifier.MakeUnique(name);
    mWritten.Insert(pair, name);
    if (mtl) WriteMaterialBlock(name, material, texture, *mtl);
    return name;
}

void QelObjWriter::WriteMaterialBlock(const QelString& name, QelObject* material, QelObject* texture,
                                      QelObjTextWriter& mtl)
{
    mtl.Text("\nnewmtl ").Name(name).Text("\n");
    auto* plain = QelCast<QelTexture>(texture);
    if (plain && plain->GetTextureUse() == 0) {
        const QelString image = CopyTexture(texture);
        if (!image.IsEmpty()) mtl.Text("map_Kd ").Name(image).Text("\n");
    }
    if (!material) return;
    auto* lambert = QelCast<QelSurfaceLambert>(material);
    if (!lambert) {
        WriteOtherMaterial(*material, mtl);
        return;
    }
    auto* phong = QelCast<QelSurfacePhong>(material);
    ColourLine(mtl, "Ka", Colour(lambert->AmbientColor), lambert->AmbientFactor.Get<double>());
    ColourLine(mtl, "Kd", Colour(lambert->DiffuseColor), lambert->DiffuseFactor.Get<double>());
    if (phong) ColourLine(mtl, "Ks", Colour(phong->SpecularColor), phong->SpecularFactor.Get<double>());
    mtl.Text(phong ? "illum 2\n" : "illum 1\n");
    if (phong) ScalarLine(mtl, "Ns", phong->ShininessExponent.Get<double>());
    // "Tr" is the transparency, as the reader takes it: an opaque material writes 0.
    ScalarLine(mtl, "Tr", Mean(Colour(lambert->TransparentColor)) * lambert->TransparencyFactor.Get<double>());
}

QelString QelObjWriter::CopyTexture(QelObject* texture)
{
    auto* fileTexture = QelCast<QelFileTexture>(texture);
    const char* source = fileTexture ? fileTexture->GetFileName() : "";
    if (!source || !*source) return QelString();
    const QelString image = QelPathUtils::GetFileName(source, true);
    QelString folder = QelPathUtils::GetFolderName(mPath);
    if (folder.IsEmpty()) folder = QelPathUtils::GetCurrentFolder();
    // The copy lands in the output folder and nowhere else, whatever the scene names.
    QelString destination;
    if (!QelPathUtils::ResolveInFolder(folder, image, destination)) {
        QelObjFileSupport::Notify(mManager, QelString("Error writing texture file \"") + QelPathUtils::Join(folder, image, false) + "\".\n");
        return image;
    }
    if (QelFileUtils::Exists(destination)) return image;

    // Only a regular image is copied (never a FIFO or a device such as /dev/zero the scene names),
    // and no more of it than it held when opened.
    QelFile in;
    if (!in.OpenRegular(source, true, QelNamedFileLimit::kImage)) {
        QelObjFileSupport::Notify(mManager, QelString("Unable to locate texture file \"") + source + "\".\n");
        return image;
    }
    // Through a temporary file too: a copy cut short leaves no fragment under the image's name.
    QelFile out;
    QelString opened;
    QelString temporary;
    bool copied = QelObjFileSupport::OpenReplacing(&out, destination, opened, temporary, nullptr);
    if (copied) {
        char block[kCopyBlock];
        for (size_t got = in.Read(block, sizeof block); got > 0; got = in.Read(block, sizeof block)) {
            if (out.Write(block, got) != got) {
                copied = false;
                break;
            }
        }
        copied = copied && in.GetError() == 0 && QelObjFileSupport::Commit(&out, temporary, destination);
        QelObjFileSupport::Discard(&out, temporary);
    }
    if (!copied) QelObjFileSupport::Notify(mManager, QelString("Error writing texture file \"") + destination + "\".\n");
    return image;
}
