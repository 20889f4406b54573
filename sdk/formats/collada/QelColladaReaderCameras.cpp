// The COLLADA reader's cameras and lights: a <camera>'s optics become a QelCamera, a <light> a
// QelLight (an ambient light adds its colour to the scene's ambient colour instead).
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelScene.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstring>

namespace {



} // namespace

QelCamera* QelColladaReader::ReadCamera(xmlNode* element)
{
    const QelString id = QelColladaGetAttribute(element, "id");
    QelCamera* camera = QelCamera::CreateInContainer(mScene, "");
    if (!camera) return nullptr;
    QelColladaSetNameAndId(camera, QelColladaGetAttribute(element, "name"), id);
    xmlNode* optics = QelColladaFindChild(element, "optics");
    if (!optics) {
        ReportError("No <optics> element found for camera element with ID \"" + id + "\".");
        return nullptr;
    }
    xmlNode* common = QelColladaFindChild(optics, "technique_common");
    if (!common) {
        ReportError("No <technique_common> element found for camera element with ID \"" + id + "\".");
        return nullptr;
    }
    for (xmlNode* projection = common->children; projection; projection = projection->next) {
        if (projection->type != XML_ELEMENT_NODE) continue;
        const QelString kind = QelColladaGetElementName(projection);
        int type = 0;
        if (QelColladaIs(kind, "orthographic"))
            type = 1;
        else if (!QelColladaIs(kind, "perspective"))
            ReportWarning("Unknown camera type: " + kind + "." + " Camera type will be set to Perspective.");
        camera->CameraProjectionType.Set(type);
        double xfov = -1.0;
        double yfov = -1.0;
        QelString xfovTarget;
        QelString yfovTarget;
        double horizontal = 0.0;
        double vertical = 0.0;
        for (xmlNode* child = projection->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const QelString name = QelColladaGetElementName(child);
            const double value = QelColladaParseNumber(child);
            const QelString target = id + "/" + QelColladaGetAttribute(child, "sid");
            if (QelColladaIs(name, "xfov") || QelColladaIs(name, "yfov")) {
                const bool x = QelColladaIs(name, "xfov");
                (x ? xfov : yfov) = value;
                (x ? xfovTarget : yfovTarget) = target;
            } else if (QelColladaIs(name, "znear")) {
                camera->SetNearPlane(value);
            } else if (QelColladaIs(name, "zfar")) {
                camera->SetFarPlane(value);
            } else if (QelColladaIs(name, "xmag") || QelColladaIs(name, "ymag")) {
                camera->OrthoZoom.Set(value);
            } else if (QelColladaIs(name, "aspect_ratio")) {
                // A ratio that is not a positive number would make the height infinite or negative.
                if (!(value > 0.0) || !std::isfinite(value)) continue;
                const double width = camera->AspectWidth.Get<double>();
                camera->SetAspect(0, width, width / value);
                camera->SetFilmWidth(camera->FilmHeight.Get<double>() * value);
            } else if (QelColladaIs(name, "BOTTOM")) {
                vertical += value;
            } else if (QelColladaIs(name, "TOP")) {
                vertical -= value;
            } else if (QelColladaIs(name, "LEFT")) {
                horizontal -= value;
            } else if (QelColladaIs(name, "RIGHT")) {
                horizontal += value;
            } else {
                ReportWarning("Unrecognized camera parameter: " + name);
            }
        }
        if (horizontal != 0.0 && vertical != 0.0) camera->SetAspect(0, horizontal, vertical);
        if (xfov >= 0.0 && yfov >= 0.0) {
            // Both angles: the camera uses its horizontal and vertical ones, not "FieldOfView", so
            // the angles and their animations go there or they would be lost.
            camera->SetApertureMode(0);
            camera->FieldOfViewX.Set(xfov);
            camera->FieldOfViewY.Set(yfov);
            ReadPropertyAnimation(camera->FieldOfViewX, xfovTarget, nullptr);
            ReadPropertyAnimation(camera->FieldOfViewY, yfovTarget, nullptr);
        } else if (xfov >= 0.0) {
            camera->FieldOfView.Set(xfov);
            camera->SetApertureMode(1);
        } else if (yfov >= 0.0) {
            camera->FieldOfView.Set(yfov);
            camera->SetApertureMode(2);
        }
        if (xfov < 0.0 || yfov < 0.0) {
            if (!xfovTarget.IsEmpty()) ReadPropertyAnimation(camera->FieldOfView, xfovTarget, nullptr);
            if (!yfovTarget.IsEmpty()) ReadPropertyAnimation(camera->FieldOfView, yfovTarget, nullptr);
        }
    }
    camera->InterestPosition.Set(QelDouble3(0.0, 0.0, -1.0));
    camera->FocusDistance.Set(5.0);
    for (xmlNode* technique = QelColladaFindChild(optics, "technique"); technique;
         technique = QelColladaFindChild(optics, "technique", technique)) {
        for (xmlNode* child = technique->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const QelString name = QelColladaGetElementName(child);
            const double value = QelColladaParseNumber(child);
            // Apertures are written in centimetres; the camera keeps its film size in inches.
            if (QelColladaIs(name, "vertical_aperture"))
                camera->SetFilmHeight(value / kColladaCentimetresPerInch);
            else if (QelColladaIs(name, "horizontal_aperture"))
                camera->SetFilmWidth(value / kColladaCentimetresPerInch);
            else if (QelColladaIs(name, "lens_squeeze"))
                camera->SetFilmSqueezeRatio(value);
            else
                ReportWarning("Unrecognized camera technique parameter: " + name);
        }
    }
    return camera;
}

QelLight* QelColladaReader::ReadLight(xmlNode* element)
{
    const QelString id = QelColladaGetAttribute(element, "id");
    xmlNode* common = QelColladaFindChild(element, "technique_common");
    if (!common) {
        ReportError("No <technique_common> element found for light element \"" + id + "\".");
        return nullptr;
    }
    QelLight* light = nullptr;
    for (xmlNode* kind = common->children; kind; kind = kind->next) {
        if (kind->type != XML_ELEMENT_NODE) continue;
        const QelString name = QelColladaGetElementName(kind);
        light = nullptr;
        int type = -1;
        if (QelColladaIs(name, "directional"))
            type = 1;
        else if (QelColladaIs(name, "point"))
            type = 0;
        else if (QelColladaIs(name, "spot"))
            type = 2;
        else if (!QelColladaIs(name, "ambient")) {
            ReportWarning("Unknown light type: " + name);
            return nullptr;
        }
        if (type >= 0) {
            light = QelLight::CreateInContainer(mScene, "");
            if (!light) return nullptr;
            light->LightType.Set(type);
            QelColladaSetNameAndId(light, QelColladaGetAttribute(element, "name"), id);
        }
        for (xmlNode* child = kind->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const QelString parameter = QelColladaGetElementName(child);
            const QelString target = id + "/" + QelColladaGetAttribute(child, "sid");
            if (QelColladaIs(parameter, "color")) {
                double c[3] = {0.0, 0.0, 0.0};
                QelColladaParseDoubles(c, 3, QelColladaGetText(child));
                if (light) {
                    light->Color.Set(QelDouble3(c[0], c[1], c[2]));
                    ReadPropertyAnimation(light->Color, target, nullptr);
                    ReadPropertyAnimation(light->Color, target + ".R", "X");
                    ReadPropertyAnimation(light->Color, target + ".G", "Y");
                    ReadPropertyAnimation(light->Color, target + ".B", "Z");
                } else if (QelGlobalSettings* settings = mScene ? mScene->GetGlobalSettings() : nullptr) {
                    const QelColor ambient = settings->GetAmbientColor();
                    settings->SetAmbientColor(QelColor(ambient.GetRed() + c[0], ambient.GetGreen() + c[1],
                                                       ambient.GetBlue() + c[2], ambient.GetAlpha()));
                }
            } else if (QelColladaIs(parameter, "falloff_angle")) {
                if (light) {
                    light->OuterAngle.Set(QelColladaParseNumber(child));
                    ReadPropertyAnimation(light->OuterAngle, target, nullptr);
                }
            } else {
                ReportWarning("Unsupported light attribute <" + parameter + "> on light \"" + id + "\"");
            }
        }
    }
    xmlNode* technique = QelColladaFindTechnique(element, "VELK");
    if (technique && light) {
        for (xmlNode* child = technique->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            const QelString name = QelColladaGetElementName(child);
            if (QelColladaIs(name, "intensity")) {
                // The technique gives a fraction, the light a percentage: its keys as its value.
                light->Intensity.Set(QelColladaParseNumber(child) * 100.0);
                ReadPropertyAnimation(light->Intensity, id + "/" + QelColladaGetAttribute(child, "sid"), nullptr, 100.0);
            } else {
                ReportWarning("Unsupported light parameter (VELK technique): <" + name + "> on light element \"" + id +
                              "\"");
            }
        }
    }
    return light;
}
