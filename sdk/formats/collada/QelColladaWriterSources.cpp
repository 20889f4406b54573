#include "sdk/formats/collada/QelColladaWriterSources.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/object/QelColor.h"

#include <libxml/tree.h>

#include <charconv>
#include <string>

namespace {

const xmlChar* DwSrcX(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

QelString DwSrcRef(const char* id) { return QelString("#") + (id ? id : ""); }
QelString DwSrcArrayId(const char* id) { return QelString(id ? id : "") + "-array"; }

// One item per line, its components blank separated; the text starts with a newline.
template <typename Item, typename Get>
std::string DwSrcItemLines(const std::vector<Item>& items, int components, Get get)
{
    std::string text;
    text.reserve(2 + items.size() * size_t(components) * 12);
    text += '\n';
    for (const Item& item : items) {
        for (int c = 0; c < components; ++c) {
            if (c) text += ' ';
            QelColladaAppendDouble(text, get(item, c));
        }
        text += '\n';
    }
    return text;
}

xmlNode* DwSrcAddArrayText(xmlNode* parent, const char* type, const std::string& text, const char* id, size_t count)
{
    return QelColladaAddArray(parent, type, text.c_str(), id, int(count));
}

void DwSrcAddParams(xmlNode* accessor, std::initializer_list<const char*> names, const char* type, bool flow)
{
    for (const char* name : names) {
        xmlNode* param = QelColladaAddChild(accessor, "param");
        QelColladaSetAttribute(param, "name", name);
        QelColladaSetAttribute(param, "type", type);
        if (flow) QelColladaSetFlow(param, 1);
    }
}

xmlNode* DwSrcCommonAccessor(xmlNode* source, const char* accessorSource, int count, int stride)
{
    xmlNode* accessor = QelColladaAddChild(QelColladaAddChild(source, "technique_common"), "accessor");
    QelColladaSetAttribute(accessor, "source", accessorSource);
    QelColladaSetAttribute(accessor, "count", QelColladaIntText(count));
    QelColladaSetAttribute(accessor, "stride", QelColladaIntText(stride));
    return accessor;
}

xmlNode* DwSrcNewSource(xmlNode* parent, const char* id)
{
    xmlNode* source = QelColladaAddChild(parent, "source");
    if (id) QelColladaSetAttribute(source, "id", id);
    return source;
}

xmlNode* DwSrcMatrixSource(xmlNode* parent, const char* id, const std::vector<double>& values, size_t count)
{
    xmlNode* source = DwSrcNewSource(parent, id);
    if (!source) return nullptr;
    QelColladaAddFloatArray(source, DwSrcArrayId(id), values.data(), values.size());
    xmlNode* accessor = DwSrcCommonAccessor(source, DwSrcRef(DwSrcArrayId(id)), int(count), 16);
    xmlNode* param = QelColladaAddChild(accessor, "param");
    QelColladaSetAttribute(param, "type", "float4x4");
    return source;
}

} // namespace

// ---- Number text -----------------------------------------------------------------------------------

void QelColladaAppendDouble(std::string& out, double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

QelString QelColladaDoubleText(double value)
{
    std::string text;
    QelColladaAppendDouble(text, value);
    return QelString(text.c_str(), text.size());
}

QelString QelColladaIntText(int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QelString(buffer, size_t(result.ptr - buffer));
}

// ---- Elements --------------------------------------------------------------------------------------

xmlNode* QelColladaAddChild(xmlNode* parent, const char* name, const char* text)
{
    if (!parent || !name) return nullptr;
    return xmlNewTextChild(parent, nullptr, DwSrcX(name), text && *text ? DwSrcX(text) : nullptr);
}

void QelColladaSetAttribute(xmlNode* element, const char* name, const char* value)
{
    if (element && name) xmlNewProp(element, DwSrcX(name), DwSrcX(value ? value : ""));
}

// ---- Arrays ----------------------------------------------------------------------------------------

xmlNode* QelColladaAddFloat3Array(xmlNode* parent, const char* id, const std::vector<QelVector4>& items)
{
    const std::string text = DwSrcItemLines(items, 3, [](const QelVector4& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; });
    return DwSrcAddArrayText(parent, "float", text, id, items.size() * 3);
}

xmlNode* QelColladaAddFloat2Array(xmlNode* parent, const char* id, const std::vector<QelVector2>& items)
{
    const std::string text = DwSrcItemLines(items, 2, [](const QelVector2& v, int c) { return c == 0 ? v.x : v.y; });
    return DwSrcAddArrayText(parent, "float", text, id, items.size() * 2);
}

xmlNode* QelColladaAddFloat4Array(xmlNode* parent, const char* id, const std::vector<QelColor>& items)
{
    const std::string text = DwSrcItemLines(items, 4, [](const QelColor& v, int c) { return v[c]; });
    return DwSrcAddArrayText(parent, "float", text, id, items.size() * 4);
}

xmlNode* QelColladaAddFloatArray(xmlNode* parent, const char* id, const double* values, size_t count)
{
    std::string text;
    text.reserve(2 + count * 12);
    text += '\n';
    for (size_t k = 0; k < count; ++k) {
        text += k % 16 == 0 ? '\n' : ' ';
        QelColladaAppendDouble(text, values[k]);
    }
    return DwSrcAddArrayText(parent, "float", text, id, count);
}

xmlNode* QelColladaAddNameArray(xmlNode* parent, const char* id, const std::vector<QelString>& names)
{
    std::string text;
    size_t size = 2;
    for (const QelString& name : names) size += name.Length() + 1;
    text.reserve(size);
    text += '\n';
    size_t run = 0;
    for (const QelString& name : names) {
        run += name.Length();
        if (run > 70) {
            text += '\n';
            run = 0;
        } else {
            text += ' ';
        }
        text.append(name.Buffer(), name.Length());
    }
    return DwSrcAddArrayText(parent, "name", text, id, names.size());
}

// ---- Sources ---------------------------------------------------------------------------------------

xmlNode* QelColladaAddVector3Source(xmlNode* parent, const char* id, const std::vector<QelVector4>& items)
{
    xmlNode* source = DwSrcNewSource(parent, id);
    if (!source) return nullptr;
    QelColladaAddFloat3Array(source, DwSrcArrayId(id), items);
    QelColladaAddXYZAccessor(source, DwSrcRef(DwSrcArrayId(id)), int(items.size()));
    return source;
}

xmlNode* QelColladaAddVector2Source(xmlNode* parent, const char* id, const std::vector<QelVector2>& items)
{
    xmlNode* source = DwSrcNewSource(parent, id);
    if (!source) return nullptr;
    QelColladaAddFloat2Array(source, DwSrcArrayId(id), items);
    QelColladaAddSTAccessor(source, DwSrcRef(DwSrcArrayId(id)), int(items.size()));
    return source;
}

xmlNode* QelColladaAddColorSource(xmlNode* parent, const char* id, const std::vector<QelColor>& items)
{
    xmlNode* source = DwSrcNewSource(parent, id);
    if (source) QelColladaAddColorArrayAndAccessor(source, id, items);
    return source;
}

void QelColladaAddColorArrayAndAccessor(xmlNode* source, const char* id, const std::vector<QelColor>& items)
{
    if (!source) return;
    QelColladaAddFloat4Array(source, DwSrcArrayId(id), items);
    DwSrcAddParams(DwSrcCommonAccessor(source, DwSrcRef(DwSrcArrayId(id)), int(items.size()), 4), {"R", "G", "B", "A"}, "double", false);
}

xmlNode* QelColladaAddFloatSource(xmlNode* parent, const char* id, const std::vector<QelString>& paramNames,
                                  const std::vector<double>& values, bool techniqueCommon)
{
    xmlNode* source = DwSrcNewSource(parent, id);
    if (!source) return nullptr;
    QelColladaAddFloatArray(source, DwSrcArrayId(id), values.data(), values.size());
    xmlNode* holder = techniqueCommon ? QelColladaAddChild(source, "technique_common") : source;
    const QelString arrayRef = DwSrcRef(DwSrcArrayId(id));
    if (paramNames.empty()) {
        QelColladaAddAccessor(holder, arrayRef, int(values.size()), 1, nullptr, "float");
        return source;
    }
    const int n = int(paramNames.size());
    for (const QelString& name : paramNames)
        QelColladaAddAccessor(holder, arrayRef, int(values.size()) / n, n, name, "float");
    return source;
}

xmlNode* QelColladaAddNameSource(xmlNode* parent, const char* id, const std::vector<QelString>& names,
                                 const char* paramType, bool techniqueCommon)
{
    xmlNode* source = DwSrcNewSource(parent, id);
    if (!source) return nullptr;
    QelColladaAddNameArray(source, DwSrcArrayId(id), names);
    xmlNode* holder = techniqueCommon ? QelColladaAddChild(source, "technique_common") : source;
    QelColladaAddAccessor(holder, DwSrcRef(DwSrcArrayId(id)), int(names.size()), 1, nullptr, paramType);
    return source;
}

xmlNode* QelColladaAddAffineMatrixSource(xmlNode* parent, const char* id, const std::vector<QelAffineMatrix>& matrices)
{
    std::vector<double> values;
    values.reserve(matrices.size() * 16);
    for (const QelAffineMatrix& m : matrices)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) values.push_back(m.data[c * 4 + r]);
    return DwSrcMatrixSource(parent, id, values, matrices.size());
}

xmlNode* QelColladaAddMatrixSource(xmlNode* parent, const char* id, const std::vector<QelMatrix>& matrices)
{
    std::vector<double> values;
    values.reserve(matrices.size() * 16);
    for (const QelMatrix& m : matrices) values.insert(values.end(), m.data, m.data + 16);
    return DwSrcMatrixSource(parent, id, values, matrices.size());
}

xmlNode* QelColladaAddStridedFloatSource(xmlNode* parent, const char* id, const double* values, int count, int stride)
{
    if (!parent || !values || count < 0 || stride < 1) return nullptr;
    xmlNode* source = DwSrcNewSource(parent, id);
    QelColladaAddFloatArray(source, DwSrcArrayId(id), values, size_t(count) * size_t(stride));
    xmlNode* accessor = DwSrcCommonAccessor(source, DwSrcRef(DwSrcArrayId(id)), count, stride);
    for (int i = 0; i < stride; ++i) QelColladaSetAttribute(QelColladaAddChild(accessor, "param"), "type", "float");
    return source;
}

xmlNode* QelColladaAddStridedNameSource(xmlNode* parent, const char* id, const QelString* names, int count, int stride)
{
    if (!parent || !names || count < 0 || stride < 1) return nullptr;
    xmlNode* source = DwSrcNewSource(parent, id);
    QelColladaAddNameArray(source, DwSrcArrayId(id), std::vector<QelString>(names, names + size_t(count) * size_t(stride)));
    xmlNode* accessor = DwSrcCommonAccessor(source, DwSrcRef(DwSrcArrayId(id)), count, stride);
    for (int i = 0; i < stride; ++i) QelColladaSetAttribute(QelColladaAddChild(accessor, "param"), "type", "name");
    return source;
}

// ---- Accessors and params --------------------------------------------------------------------------

xmlNode* QelColladaAddXYZAccessor(xmlNode* source, const char* accessorSource, int count)
{
    xmlNode* accessor = DwSrcCommonAccessor(source, accessorSource, count, 3);
    DwSrcAddParams(accessor, {"X", "Y", "Z"}, "float", false);
    return accessor;
}

xmlNode* QelColladaAddSTAccessor(xmlNode* source, const char* accessorSource, int count)
{
    xmlNode* accessor = DwSrcCommonAccessor(source, accessorSource, count, 2);
    DwSrcAddParams(accessor, {"S", "T"}, "float", false);
    return accessor;
}

xmlNode* QelColladaAddAccessor(xmlNode* parent, const char* accessorSource, int count, int stride,
                               const char* paramName, const char* paramType)
{
    xmlNode* accessor = QelColladaAddChild(parent, "accessor");
    if (!accessor) return nullptr;
    QelColladaSetAttribute(accessor, "source", accessorSource);
    QelColladaSetAttribute(accessor, "count", QelColladaIntText(count));
    if (stride != 1) QelColladaSetAttribute(accessor, "stride", QelColladaIntText(stride));
    xmlNode* param = QelColladaAddChild(accessor, "param");
    if (paramName && *paramName) QelColladaSetAttribute(param, "name", paramName);
    QelColladaSetAttribute(param, "type", paramType);
    return accessor;
}

xmlNode* QelColladaAddAccessorWithFlow(xmlNode* parent, const char* accessorSource, int count, int stride,
                                       const char* paramName, const char* paramType)
{
    xmlNode* accessor = QelColladaAddAccessor(parent, accessorSource, count, stride, paramName, paramType);
    if (accessor) QelColladaSetFlow(QelColladaFindChild(accessor, "param"), 1);
    return accessor;
}

xmlNode* QelColladaAddXYZAccessorInProfile(xmlNode* parent, const char* profile, const char* accessorSource, int count)
{
    xmlNode* accessor = QelColladaAddChild(QelColladaAddTechnique(parent, profile), "accessor");
    QelColladaSetAttribute(accessor, "source", accessorSource);
    QelColladaSetAttribute(accessor, "count", QelColladaIntText(count));
    QelColladaSetAttribute(accessor, "stride", "3");
    DwSrcAddParams(accessor, {"X", "Y", "Z"}, "float", true);
    return accessor;
}

xmlNode* QelColladaAddSTAccessorInProfile(xmlNode* parent, const char* profile, const char* accessorSource, int count)
{
    xmlNode* accessor = QelColladaAddChild(QelColladaAddTechnique(parent, profile), "accessor");
    QelColladaSetAttribute(accessor, "source", accessorSource);
    QelColladaSetAttribute(accessor, "count", QelColladaIntText(count));
    QelColladaSetAttribute(accessor, "stride", "2");
    DwSrcAddParams(accessor, {"S", "T"}, "float", true);
    return accessor;
}

void QelColladaAddColorSourceInProfile(xmlNode* source, const char* id, const std::vector<QelColor>& items)
{
    if (!source) return;
    QelColladaAddFloat4Array(source, DwSrcArrayId(id), items);
    xmlNode* accessor = QelColladaAddChild(QelColladaAddTechnique(source, "COMMON"), "accessor");
    QelColladaSetAttribute(accessor, "source", DwSrcRef(DwSrcArrayId(id)));
    QelColladaSetAttribute(accessor, "count", QelColladaIntText(int(items.size())));
    QelColladaSetAttribute(accessor, "stride", "4");
    DwSrcAddParams(accessor, {"R", "G", "B", "A"}, "double", true);
}

void QelColladaSetFlow(xmlNode* element, int kind)
{
    static constexpr const char* kFlows[3] = {"IN", "OUT", "INOUT"};
    if (kind >= 0 && kind < 3) QelColladaSetAttribute(element, "flow", kFlows[kind]);
}

xmlNode* QelColladaAddFloat3Param(xmlNode* parent, const char* name, double x, double y, double z, int kind)
{
    const QelString text = QelColladaDoubleText(x) + " " + QelColladaDoubleText(y) + " " + QelColladaDoubleText(z);
    return QelColladaAddParam(parent, name, "float3", text, kind);
}

xmlNode* QelColladaAddFloatParam(xmlNode* parent, const char* name, double value, int kind)
{
    return QelColladaAddParam(parent, name, "float", QelColladaDoubleText(value), kind);
}

xmlNode* QelColladaAddBoolParam(xmlNode* parent, const char* name, bool value, int kind)
{
    return QelColladaAddParam(parent, name, "bool", value ? "TRUE" : "FALSE", kind);
}

xmlNode* QelColladaAddParam(xmlNode* parent, const char* name, const char* type, const char* text, int kind)
{
    xmlNode* param = QelColladaAddChild(parent, "param", text);
    QelColladaSetAttribute(param, "name", name);
    if (type) QelColladaSetAttribute(param, "type", type);
    QelColladaSetFlow(param, kind);
    return param;
}

// ---- Typed value elements of effects ---------------------------------------------------------------

xmlNode* QelColladaAddColorValue(xmlNode* parent, const char* name, double red, double green, double blue)
{
    return QelColladaAddColor4Value(parent, name, red, green, blue, 1.0);
}

xmlNode* QelColladaAddFloatValue(xmlNode* parent, const char* name, double value)
{
    xmlNode* outer = QelColladaAddChild(parent, name);
    QelColladaSetAttribute(QelColladaAddChild(outer, "float", QelColladaDoubleText(value)), "sid", name);
    return outer;
}

xmlNode* QelColladaAddColor4Value(xmlNode* parent, const char* name, double red, double green, double blue,
                                  double alpha)
{
    xmlNode* outer = QelColladaAddChild(parent, name);
    const QelString text = QelColladaDoubleText(red) + " " + QelColladaDoubleText(green) + " " +
                           QelColladaDoubleText(blue) + " " + QelColladaDoubleText(alpha);
    QelColladaSetAttribute(QelColladaAddChild(outer, "color", text), "sid", name);
    return outer;
}

xmlNode* QelColladaAddFloat3Value(xmlNode* parent, const char* name, double x, double y, double z)
{
    xmlNode* outer = QelColladaAddChild(parent, name);
    const QelString text = QelColladaDoubleText(x) + " " + QelColladaDoubleText(y) + " " + QelColladaDoubleText(z);
    QelColladaSetAttribute(QelColladaAddChild(outer, "float3", text), "sid", name);
    return outer;
}

xmlNode* QelColladaAddBoolValue(xmlNode* parent, const char* name, bool value)
{
    xmlNode* element = QelColladaAddChild(parent, name, value ? "TRUE" : "FALSE");
    QelColladaSetAttribute(element, "sid", name);
    QelColladaAddChild(element, "type", "bool");
    return element;
}

xmlNode* QelColladaAddTextValue(xmlNode* parent, const char* name, const char* childName, const char* text)
{
    xmlNode* element = QelColladaAddChild(parent, name, text);
    QelColladaSetAttribute(element, "sid", name);
    if (childName) QelColladaAddChild(element, childName, text);
    return element;
}

xmlNode* QelColladaAddTechnique(xmlNode* parent, const char* profile)
{
    xmlNode* technique = QelColladaAddChild(parent, "technique");
    QelColladaSetAttribute(technique, "profile", profile);
    return technique;
}

// ---- Inputs and text -------------------------------------------------------------------------------

xmlNode* QelColladaAddInput(xmlNode* parent, const char* semantic, const char* sourceId, int offset, int set)
{
    xmlNode* input = QelColladaAddChild(parent, "input");
    if (!input) return nullptr;
    QelColladaSetAttribute(input, "semantic", semantic);
    if (offset != -1) QelColladaSetAttribute(input, "offset", QelColladaIntText(offset));
    if (set != -1) QelColladaSetAttribute(input, "set", QelColladaIntText(set));
    if (sourceId) QelColladaSetAttribute(input, "source", DwSrcRef(sourceId));
    return input;
}

xmlNode* QelColladaAddIndexedInput(xmlNode* parent, const char* semantic, const char* sourceId, int index)
{
    xmlNode* input = QelColladaAddChild(parent, "input");
    if (!input) return nullptr;
    QelColladaSetAttribute(input, "semantic", semantic);
    if (index != -1) QelColladaSetAttribute(input, "idx", QelColladaIntText(index));
    if (sourceId) QelColladaSetAttribute(input, "source", DwSrcRef(sourceId));
    return input;
}

QelString QelColladaMatrixToText(const double* m)
{
    std::string text;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            QelColladaAppendDouble(text, m[c * 4 + r]);
            text += r == 3 && c == 3 ? '\n' : ' ';
        }
    return QelString(text.c_str(), text.size());
}
