// The OBJ reader's material libraries: opening the libraries an "mtllib" statement names and making
// the material (and its diffuse texture) of a name the first time a "usemtl" asks for it.
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/obj/QelObjMaterialLibrary.h"
#include "sdk/formats/obj/QelObjReader.h"
#include "sdk/formats/obj/QelObjText.h"
#include "sdk/formats/obj/QelObjUnicodeText.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

namespace {

// The library read from the path, or null when it cannot be opened or read.
QelObjMaterialLibrary* ReadLibrary(const char* path)
{
    QelFile file;
    // A library path comes from the file: only a regular file is read (a FIFO or a device named
    // here would block or never end).
    if (!file.OpenRegular(path, false, QelNamedFileLimit::kText)) return nullptr;
    // Editors that save the OBJ file with a byte-order mark or as UTF-16 save its library so too.
    QelObjUnicodeText text;
    QelFile* source = text.Open(file);
    QelObjMaterialLibrary* library = source ? QelNew<QelObjMaterialLibrary>() : nullptr;
    if (library && !library->Read(*source)) {
        QelDelete(library);
        library = nullptr;
    }
    file.Close();
    return library;
}

template <typename Material> Material* MakeMaterial(QelScene* scene, QelManager* manager, const char* name)
{
    return scene ? Material::CreateInContainer(scene, name) : Material::Create(manager, name);
}

} // namespace

bool QelObjReader::OpenMaterialLibrary(std::string_view word)
{
    const QelString folder = QelPathUtils::GetFolderName(mPath);
    const QelString name(word.data(), word.size());
    // A relative name means the OBJ file's folder; the current folder is only the fallback, so
    // a library of the same name there cannot hide the one that belongs to the file.
    const QelString candidates[2] = {QelPathUtils::Join(folder, name, true), name};
    for (const QelString& path : candidates) {
        // A library already read serves again: its materials are found in the first copy.
        if (mLibraryPaths.Find(path)) return true;
        QelObjMaterialLibrary* library = ReadLibrary(path);
        if (!library) continue;
        if (mLibraries.Add(library) < 0) {
            QelDelete(library);
            return false;
        }
        mLibraryPaths.Insert(path);
        return true;
    }
    return false;
}

bool QelObjReader::OpenMaterialLibraries(std::string_view names)
{
    bool all = true;
    int count = 0;
    const std::string_view line = QelObjText::Strip(names);
    for (std::string_view word = QelObjText::NextWord(names); !word.empty(); word = QelObjText::NextWord(names)) {
        ++count;
        all = OpenMaterialLibrary(word) && all;
    }
    // Tools write a library named after a scene with blanks in its name as it is: when the words
    // do not all name libraries, the whole line may name one.
    if (!all && count > 1) all = OpenMaterialLibrary(line);
    return count > 0 && all;
}

bool QelObjReader::ReadMaterial(const char* name, QelSurfaceMaterial*& material, QelFileTexture*& texture)
{
    material = nullptr;
    texture = nullptr;
    const QelObjMaterialRecord* record = nullptr;
    for (int i = 0; i < mLibraries.GetCount() && !record; ++i) record = mLibraries[i]->Find(name);
    if (!record) return false;

    QelSurfaceLambert* lambert = nullptr;
    QelSurfacePhong* phong = nullptr;
    if (record->illumination < 2)
        lambert = MakeMaterial<QelSurfaceLambert>(mScene, mManager, name);
    else
        lambert = phong = MakeMaterial<QelSurfacePhong>(mScene, mManager, name);
    if (!lambert) return false;

    if (record->hasAmbient) {
        lambert->AmbientColor.Set(QelDouble3(record->ambient[0], record->ambient[1], record->ambient[2]));
        lambert->AmbientFactor.Set(1.0);
    }
    if (record->hasDiffuse) {
        lambert->DiffuseColor.Set(QelDouble3(record->diffuse[0], record->diffuse[1], record->diffuse[2]));
        lambert->DiffuseFactor.Set(1.0);
    }
    if (phong && record->hasSpecular) {
        phong->SpecularColor.Set(QelDouble3(record->specular[0], record->specular[1], record->specular[2]));
        phong->SpecularFactor.Set(1.0);
    }
    if (phong && record->hasShininess) phong->ShininessExponent.Set(record->shininess);
    if (record->hasTransparency) {
        lambert->TransparentColor.Set(QelDouble3(1.0, 1.0, 1.0));
        lambert->TransparencyFactor.Set(record->transparency);
    }
    if (!record->diffuseMap.IsEmpty()) {
        // Image names are relative to the OBJ file, wherever the library lies.
        texture = MakeMaterial<QelFileTexture>(mScene, mManager, name);
        if (texture) texture->SetFileName(QelPathUtils::Join(QelPathUtils::GetFolderName(mPath), record->diffuseMap, true));
    }
    material = lambert;
    return true;
}

bool QelObjReader::CloseMaterialLibraries()
{
    for (int i = 0; i < mLibraries.GetCount(); ++i) QelDelete(mLibraries[i]);
    mLibraries.Clear();
    mLibraryPaths.Clear();
    return true;
}
