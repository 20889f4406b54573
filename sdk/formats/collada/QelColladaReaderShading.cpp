// The COLLADA reader's shading: material binding on nodes, effect parameters (inline, through
// newparam/setparam scopes, or textures), the transparency rule, common-profile effects as Lambert
// or Phong materials, FX Composer imports as CGFX shading implementations, and images as file
// textures. Texture paths are only recorded: nothing here opens or writes a file.
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <libxml/tree.h>

#include <cstring>

namespace {



QelDouble3 DaeParseColor3(xmlNode* element)
{
    double v[3] = {0.0, 0.0, 0.0};
    if (element) QelColladaParseDoubles(v, 3, QelColladaText(element).text);
    return QelDouble3(v[0], v[1], v[2]);
}

QelValueType DaeValueTypeOf(const QelProperty& property) { return property.GetDataType().GetType(); }

} // namespace

bool QelColladaReader::BindMaterials(QelNode* node, xmlNode* instance, std::vector<QelString>& symbols)
{
    if (!instance) return false;
    xmlNode* bind = QelColladaFindChild(instance, "bind_material");
    xmlNode* technique = QelColladaFindChild(bind, "technique_common");
    if (!technique) technique = QelColladaFindChild(bind, "technique");
    if (!technique) return true;
    std::vector<xmlNode*> instances;
    QelColladaCollectChildren(technique, "instance_material", instances);
    if (node) node->RemoveAllMaterials();
    for (xmlNode* item : instances) {
        const QelColladaAttributeView symbol(item, "symbol");
        QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(GetLibraryObject(kMaterials, QelColladaGetTarget(item)));
        if (!material) continue;
        if (node) node->AddMaterial(material);
        symbols.emplace_back(symbol);
    }
    return true;
}

xmlNode* QelColladaReader::ParameterValue(xmlNode* parameter) const
{
    xmlNode* param = QelColladaFindChild(parameter, "param");
    if (!param) return parameter;
    return mParams.FindValue(QelColladaGetAttribute(param, "ref"));
}

bool QelColladaReader::ReadTransparency(xmlNode* technique, QelSurfaceMaterial* surface)
{
    QelSurfaceLambert* material = QelCast<QelSurfaceLambert>(surface);
    QelString mode = "A_ONE";
    double colour[4] = {1.0, 1.0, 1.0, 1.0};
    double factor = 1.0;
    bool haveFactor = false;
    bool haveColour = false;
    // Either may name its value through a parameter; one that names none in scope gives nothing.
    if (xmlNode* transparency = ParameterValue(QelColladaFindChild(technique, "transparency"))) {
        factor = QelColladaParseNumber(QelColladaFindChild(transparency, "float"));
        haveFactor = true;
    }
    if (xmlNode* transparent = QelColladaFindChild(technique, "transparent")) {
        const QelString opaque = QelColladaGetAttribute(transparent, "opaque");
        if (!opaque.IsEmpty()) mode = opaque;
        xmlNode* value = ParameterValue(transparent);
        xmlNode* colourElement = value == transparent ? QelColladaFindChild(value, "color") : QelColladaFindChild(value, "float4");
        if (colourElement) {
            double v[4] = {0.0, 0.0, 0.0, 0.0};
            QelColladaParseDoubles(v, 4, QelColladaText(colourElement).text);
            for (int i = 0; i < 4; ++i) colour[i] = v[i];
            haveColour = true;
        }
        if (QelColladaFindChild(transparent, "texture") && !QelColladaIs(mode, "RGB_ZERO"))
            ReportWarning("Unsupported opaque mode for transparent texture: \"" + mode + "\"");
    }
    if (!haveFactor && !haveColour) return false;
    double t[3];
    if (QelColladaIs(mode, "A_ZERO")) {
        for (double& v : t) v = colour[3] * factor;
    } else if (QelColladaIs(mode, "RGB_ZERO")) {
        for (int i = 0; i < 3; ++i) t[i] = colour[i] * factor;
    } else if ((QelColladaIs(mode, "A_ONE") || QelColladaIs(mode, "RGB_ONE")) && haveColour) {
        const bool alpha = QelColladaIs(mode, "A_ONE");
        for (int i = 0; i < 3; ++i) t[i] = (1.0 - (alpha ? colour[3] : colour[i])) * (1.0 - factor);
    } else if (QelColladaIs(mode, "A_ONE") || QelColladaIs(mode, "RGB_ONE")) {
        for (int i = 0; i < 3; ++i) t[i] = colour[i] * (1.0 - factor);
    } else {
        ReportWarning("Invalid opaque mode \"" + mode + "\"");
        return true;
    }
    if (material) {
        material->TransparentColor.Set(QelDouble3(t[0], t[1], t[2]));
        material->TransparencyFactor.Set(1.0);
    }
    return true;
}

void QelColladaReader::ReadEffectParameter(xmlNode* parameter, QelProperty& property)
{
    if (!parameter || !property.IsValid()) return;
    const QelValueType type = DaeValueTypeOf(property);
    const bool number = type == kQelValueNumber;
    const bool colour = type == kQelValueVector;
    if (QelColladaFindChild(parameter, "param")) {
        xmlNode* value = ParameterValue(parameter);
        if (!value) return;
        if (number) property.Set(QelColladaParseNumber(QelColladaFindChild(value, "float")));
        if (colour) property.Set(DaeParseColor3(QelColladaFindChild(value, "float4")));
    } else if (QelColladaFindChild(parameter, "texture")) {
        ConnectTextures(parameter, property);
    } else {
        if (number) property.Set(QelColladaParseNumber(QelColladaFindChild(parameter, "float")));
        if (colour) property.Set(DaeParseColor3(QelColladaFindChild(parameter, "color")));
    }
}

void QelColladaReader::ConnectTextures(xmlNode* channel, QelProperty& property)
{
    // Layered channels (and exporters' extra forms) hold several <texture> elements: each one is a
    // layer of the channel, in document order.
    for (xmlNode* texture = QelColladaFindChild(channel, "texture"); texture;
         texture = QelColladaFindChild(channel, "texture", texture))
        if (QelTexture* made = ReadTexture(texture)) property.ConnectSourceObject(made);
}

void QelColladaReader::ReadShaderParameter(QelObject* object, const char* name, xmlNode* value)
{
    if (!object || !value) return;
    const QelString kind = QelColladaGetElementName(value);
    struct Row {
        const char* element;
        QelStandardDataType type;
    };
    static constexpr Row kRows[] = {
        {"int", kQelDataTypeInteger},     {"float", kQelDataTypeFloat},
        {"float3", kQelDataTypeVector},   {"float4x4", kQelDataTypeMatrixTransformation},
        {"string", kQelDataTypeZString},  {"surface", kQelDataTypeVector},
    };
    const Row* row = nullptr;
    for (const Row& candidate : kRows)
        if (QelColladaIs(kind, candidate.element)) row = &candidate;
    if (!row) return;
    QelProperty property = QelProperty::Create(object, QelGetStandardDataType(row->type), name, name, true);
    if (!property.IsValid()) return;
    const QelString text = QelColladaGetText(value);
    if (QelColladaIs(kind, "int")) {
        int v = 0;
        QelColladaParseInt(v, text);
        property.Set(v);
    } else if (QelColladaIs(kind, "float")) {
        double v = 0.0;
        QelColladaParseDouble(v, text);
        property.Set(float(v));
    } else if (QelColladaIs(kind, "float3")) {
        property.Set(DaeParseColor3(value));
    } else if (QelColladaIs(kind, "float4x4")) {
        QelAffineMatrix m;
        if (!QelColladaParseMatrix(m, text)) m = QelAffineMatrix();
        QelDouble4x4 d;
        for (int i = 0; i < 16; ++i) d.data[i] = m.data[i];
        property.Set(d);
    } else if (QelColladaIs(kind, "string")) {
        property.Set(QelColladaReadToken(value));
    } else {
        const QelString image = QelColladaReadToken(QelColladaFindChild(value, "init_from"));
        if (QelTexture* texture = GetImage(image)) property.ConnectSourceObject(texture);
    }
}

QelSurfaceMaterial* QelColladaReader::ReadMaterial(xmlNode* element)
{
    const QelColladaAttributeView id(element, "id");
    xmlNode* instance = QelColladaFindChild(element, "instance_effect");
    if (!instance) {
        ReportError("No <instance_effect> element found for the <material> element with ID \"" + QelString(id) + "\"");
        return nullptr;
    }
    mParams.Push(instance);
    const QelColladaAttributeView url(instance, "url", true);
    QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(GetLibraryObject(kEffects, url));
    bool own = material != nullptr;
    // Each material is an object of its own: one instancing an effect an earlier material took reads
    // that effect again, its own setparams in scope, rather than renaming the earlier one. (An id of
    // another library may lead to the earlier material itself; read as an effect, it gives nothing.)
    if (material && !mMaterialsMade.Insert(material).inserted) {
        if (QelColladaLibraryEntry* effect = FindElement(kEffects, url)) {
            int64_t& size = mEffectSizes.Insert(effect->element, int64_t(0)).node->value;
            if (size == 0) {
                size = 1;
                QelColladaVisitDescendants(
                    effect->element, [](xmlNode*, void* count) { ++*static_cast<int64_t*>(count); }, &size);
            }
            // Bounded: many materials over one large effect would read it over and over.
            own = mEffectRereadItems + size <= kMaxEffectRereadItems;
            if (own) {
                mEffectRereadItems += size;
                material = QelCast<QelSurfaceMaterial>(CreateLibraryObject(kEffects, effect->element));
            } else if (!mEffectRereadNoted) {
                mEffectRereadNoted = true;
                ReportWarning("Too many materials over shared effects to read each; further ones share their effect.");
            }
        }
    }
    if (material && own) {
        QelColladaSetNameAndId(material, QelColladaAttributeView(element, "name"), id);
        if (QelObject* implementation = material->GetDefaultImplementation())
            implementation->SetName(QelString(material->GetName()) + "_Implementation");
    }
    mParams.Pop();
    return material;
}

QelSurfaceMaterial* QelColladaReader::ReadEffect(xmlNode* element)
{
    // Images an effect, its profile or its technique holds are theirs, found before the libraries'.
    const ImageScope effectImages(*this, element);
    xmlNode* extra = QelColladaFindChild(element, "extra");
    if (extra && QelColladaAttributeEquals(extra, "type", "import"))
        if (xmlNode* technique = QelColladaFindTechnique(extra, "NVIDIA_FXCOMPOSER")) return ReadShaderImport(technique);
    xmlNode* profile = QelColladaFindChild(element, "profile_COMMON");
    mParams.Push(profile);
    const ImageScope profileImages(*this, profile);
    xmlNode* technique = QelColladaFindChild(profile, "technique");
    // The technique may begin with its own asset, images and parameters before the shading model.
    mParams.Push(technique);
    const ImageScope techniqueImages(*this, technique);
    xmlNode* model = nullptr;
    for (xmlNode* child = technique ? technique->children : nullptr; child && !model; child = child->next)
        if (child->type == XML_ELEMENT_NODE && !QelColladaIsNamed(child, "asset") && !QelColladaIsNamed(child, "image") &&
            !QelColladaIsNamed(child, "newparam"))
            model = child;
    if (!model) {
        mParams.Pop();
        mParams.Pop();
        return nullptr;
    }
    const QelString modelName = QelColladaGetElementName(model);
    const QelColladaAttributeView name(element, "name");
    QelSurfaceLambert* material = nullptr;
    QelSurfacePhong* phong = nullptr;
    if (modelName.CompareNoCase("lambert") == 0) {
        material = QelSurfaceLambert::CreateInContainer(mScene, name);
    } else {
        if (modelName.CompareNoCase("phong") != 0)
            ReportWarning("A <material> element with type \"" + modelName + "\" is converted to Phong material.");
        phong = QelSurfacePhong::CreateInContainer(mScene, name);
        material = phong;
    }
    if (!material) {
        mParams.Pop();
        mParams.Pop();
        return nullptr;
    }
    ReadTransparency(model, material);
    for (xmlNode* child = model->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const char* parameter = reinterpret_cast<const char*>(child->name);
        auto colourAndFactor = [&](QelProperty& colour, QelProperty& factor) {
            ReadEffectParameter(child, colour);
            factor.Set(1.0);
        };
        if (QelColladaIs(parameter, "emission"))
            colourAndFactor(material->EmissiveColor, material->EmissiveFactor);
        else if (QelColladaIs(parameter, "ambient"))
            colourAndFactor(material->AmbientColor, material->AmbientFactor);
        else if (QelColladaIs(parameter, "diffuse"))
            colourAndFactor(material->DiffuseColor, material->DiffuseFactor);
        else if (QelColladaIs(parameter, "specular") || QelColladaIs(parameter, "shininess")) {
            if (!phong)
                ReportWarning(QelString("Material parameter not supported: ") + parameter);
            else if (QelColladaIs(parameter, "specular"))
                colourAndFactor(phong->SpecularColor, phong->SpecularFactor);
            else
                ReadEffectParameter(child, phong->ShininessExponent);
        } else if (QelColladaIs(parameter, "reflective")) {
            if (phong) colourAndFactor(phong->ReflectionColor, phong->ReflectionFactor);
        } else if (QelColladaIs(parameter, "reflectivity")) {
            if (phong) ReadEffectParameter(child, phong->ReflectionFactor);
        } else if (QelColladaIs(parameter, "transparent")) {
            ConnectTextures(child, material->TransparentColor);
        } else if (!QelColladaIs(parameter, "index_of_refraction") && !QelColladaIs(parameter, "transparency")) {
            ReportWarning(QelString("Material parameter not supported: ") + parameter);
        }
    }
    mParams.Pop();
    mParams.Pop();
    return material;
}

QelSurfaceMaterial* QelColladaReader::ReadShaderImport(xmlNode* technique)
{
    xmlNode* import = QelColladaFindChild(technique, "import");
    if (!import) return nullptr;
    QelSurfaceMaterial* material = QelSurfaceMaterial::CreateInContainer(mScene, "");
    QelImplementation* implementation = QelImplementation::CreateInContainer(mScene, "");
    if (!material || !implementation) return material;
    material->AddImplementation(implementation);
    material->SetDefaultImplementation(implementation);
    implementation->RenderAPI.Set(QelString("OpenGL"));
    implementation->RenderAPIVersion.Set(QelString("1.5"));
    implementation->ShaderLanguage.Set(QelString("CGFX"));
    implementation->ShaderLanguageVersion.Set(QelString("1.5"));
    QelBindingTable* table = implementation->AddNewTable("root", "shader");
    implementation->RootBindingName.Set(QelString("root"));
    if (!table) return material;
    const QelString url = QelColladaGetAttribute(import, "url");
    if (QelPathUtils::IsRelative(url))
        table->DescRelativeURL.Set(QelPathUtils::Join(QelPathUtils::GetFolderName(mFileName), url, true));
    else
        table->DescAbsoluteURL.Set(url);
    for (int i = 0; i < mParams.GetSetParamCount(); ++i) {
        xmlNode* setParam = mParams.GetSetParam(i);
        QelBindingTableEntry& entry = table->AddNewEntry();
        const QelString ref = QelColladaGetAttribute(setParam, "ref");
        for (xmlNode* child = setParam->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) ReadShaderParameter(material, ref, child);
        entry.SetSource(ref);
        entry.SetEntryType(kQelPropertyEntry, true);
        entry.SetDestination(ref);
        entry.SetEntryType("QelSemanticEntry", false);
    }
    return material;
}

QelTexture* QelColladaReader::ReadTexture(xmlNode* element)
{
    QelString image = QelColladaGetAttribute(element, "texture");
    // A material's setparam points its effect's sampler at another surface, or a surface at
    // another image, for that material only.
    if (xmlNode* sampler = mParams.FindValue(image)) {
        xmlNode* sampler2D = QelColladaFindChild(sampler, "sampler2D");
        xmlNode* source = QelColladaFindChild(sampler2D, "source");
        // A 1.5 sampler has no surface between it and its image: it instances the image itself.
        xmlNode* instance = source ? nullptr : QelColladaFindChild(sampler2D, "instance_image");
        if (instance) {
            image = QelColladaGetUrl(instance);
        } else if (xmlNode* surface = mParams.FindValue(QelColladaReadToken(source))) {
            image = QelColladaReadToken(QelColladaFindChild(QelColladaFindChild(surface, "surface"), "init_from"));
        }
    }
    QelTexture* texture = GetImage(image);
    if (!texture) return nullptr;
    xmlNode* technique = QelColladaFindTechnique(QelColladaFindChild(element, "extra"), "VELK");
    if (!technique) return texture;
    int wrapU = 0;
    int wrapV = 0;
    int blend = 0;
    for (xmlNode* child = technique->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const QelString name = QelColladaGetElementName(child);
        const QelString value = QelColladaReadToken(child).ToUpper();
        if (QelColladaIs(name, "wrapU"))
            wrapU = QelColladaIs(value, "FALSE") ? 1 : 0;
        else if (QelColladaIs(name, "wrapV"))
            wrapV = QelColladaIs(value, "FALSE") ? 1 : 0;
        else if (QelColladaIs(name, "blend_mode")) {
            if (QelColladaIs(value, "NONE"))
                blend = 0;
            else {
                if (!QelColladaIs(value, "ADD")) ReportWarning("Texture blend mode not recognized: " + value);
                blend = 1;
            }
        } else
            ReportWarning("This texture parameter not supported: " + name);
    }
    texture->SetWrapMode(wrapU, wrapV);
    texture->SetBlendMode(blend);
    if (QelFileTexture* file = QelCast<QelFileTexture>(texture)) file->SetMaterialUse(0);
    return texture;
}

QelFileTexture* QelColladaReader::ReadImage(xmlNode* element)
{
    const QelString id = QelColladaGetAttribute(element, "id");
    xmlNode* init = QelColladaFindChild(element, "init_from");
    if (!init) {
        ReportError("Image " + id + " has no input file.");
        return nullptr;
    }
    // 1.5 may hold the file's bytes in a <hex>: that names no file, and nothing here writes one.
    if (QelColladaFindChild(init, "hex")) {
        ReportWarning("Image " + id + " embeds its file, which is not read; it gives no texture.");
        return nullptr;
    }
    // 1.5 puts the file's URI in a <ref> below <init_from>. The whole text is the path: exporters
    // write blanks in file names unescaped.
    xmlNode* ref = QelColladaFindChild(init, "ref");
    const QelString written = QelColladaGetText(ref ? ref : init).Strip();
    QelString path = QelColladaDecodeUri(written);
    // A "%" that starts no escape belongs to a file name written as it is.
    if (path.IsEmpty()) path = written;
    const int scheme = path.Find("file://");
    if (scheme >= 0) {
        // "file:///home/maps/a.png" names an absolute path here, "file:///C|/maps/a.png" a drive
        // path made elsewhere (kept as text), "file://host/share/a.png" a network path.
        QelString rest = path.Mid(size_t(scheme) + 7);
        if (rest.Left(10).CompareNoCase("localhost/") == 0) rest = rest.Mid(9);
        auto isDrive = [](const QelString& text, size_t at) {
            const char letter = text.Length() > at + 1 ? text[at] : 0;
            return ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
                   (text[at + 1] == ':' || text[at + 1] == '|');
        };
        if (rest.Length() > 0 && rest[0] == '/')
            rest = isDrive(rest, 1) ? rest.Mid(1) : rest;
        else if (!isDrive(rest, 0) && !rest.IsEmpty())
            rest = "//" + rest;
        path = path.Left(size_t(scheme)) + rest;
    }
    // An empty path joined to the document's folder would make that folder the texture's file.
    if (path.IsEmpty()) {
        ReportError("Image " + id + " has no input file.");
        return nullptr;
    }
    QelFileTexture* texture = QelFileTexture::CreateInContainer(mScene, "");
    if (!texture) return nullptr;
    QelColladaSetNameAndId(texture, QelColladaGetAttribute(element, "name"), id);
    const int bar = path.Find('|');
    if (bar >= 0) path[bar] = ':';
    // Recorded only: the viewer looks the file up when it draws, and a drive path stays text.
    texture->SetFileName(QelPathUtils::Join(QelPathUtils::GetFolderName(mFileName), path, true));
    texture->SetRelativeFileName(QelPathUtils::Normalize(path));
    return texture;
}

QelColladaReader::ImageScope::ImageScope(QelColladaReader& reader, xmlNode* element) : mReader(reader)
{
    if (reader.mImageScopeDepth == reader.mImageScopes.size()) reader.mImageScopes.emplace_back();
    reader.mImageScopes[reader.mImageScopeDepth++].Reset(element);
}

QelColladaReader::ImageScope::~ImageScope() { --mReader.mImageScopeDepth; }

QelTexture* QelColladaReader::GetImage(const char* id)
{
    for (size_t i = mImageScopeDepth; i-- > 0;) {
        xmlNode* image = mImageScopes[i].FindReferenced(id);
        // A profile may carry the id: only an image answers here.
        if (!image || !QelColladaIsNamed(image, "image")) continue;
        if (const auto* made = mScopedImages.Find(image)) return QelCast<QelTexture>(made->value);
        QelObject* texture = ReadImage(image);
        mScopedImages.Insert(image, texture);
        return QelCast<QelTexture>(texture);
    }
    return QelCast<QelTexture>(GetLibraryObject(kImages, id));
}
