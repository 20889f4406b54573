// QelObjMaterialLibrary: the content of one MTL material library, read once when the library is
// opened and kept as plain records until the OBJ reader asks for a material by name. A material
// starts at "newmtl" and runs to the next "newmtl" or the end of the file; its statements set the
// values below, later statements overriding earlier ones. Names compare exactly (byte for byte),
// and the first definition of a name in a library is the one found.
// Reading the whole library at once (instead of rescanning it for every material name) keeps a
// library of many materials linear to read; what a lookup finds is the same.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/formats/obj/QelObjNameTable.h"

#include <string_view>

class QelFile;

struct QelObjMaterialRecord {
    double ambient[3] = {};
    double diffuse[3] = {};
    double specular[3] = {};
    bool hasAmbient = false; // the last "Ka" held three numbers
    bool hasDiffuse = false;
    bool hasSpecular = false;
    int illumination = 2;
    double shininess = 0.0;
    bool hasShininess = false;
    double transparency = 0.0; // transparency factor, from the last "Tr", "d" or "Tf"
    bool hasTransparency = false;
    QelString diffuseMap; // the image file of the last "map_Kd", options removed; empty when none
};

class QelObjMaterialLibrary {
public:
    QelObjMaterialLibrary() = default;
    QelObjMaterialLibrary(const QelObjMaterialLibrary&) = delete;
    QelObjMaterialLibrary& operator=(const QelObjMaterialLibrary&) = delete;

    // Reads every material of the file from its current position. False only when a line is too
    // long to be a library line or memory runs out; what was read before stays.
    bool Read(QelFile& file);
    // The record of a name; null when the library does not define it.
    const QelObjMaterialRecord* Find(const char* name) const;
    int GetMaterialCount() const { return mMaterials.GetCount(); }

    // The image file of a "map_Kd" statement: the options that may precede the name ("-blendu on",
    // "-o 0.5 0.5", "-bm 2", ...) are skipped, the rest is the name (it may hold blanks).
    static QelString TextureFileName(std::string_view rest);

private:
    QelObjNameTable<QelObjMaterialRecord> mMaterials;
};
