// The COLLADA writer's data blocks: "source" elements made of an array and an accessor, the array
// texts, accessors and params, the typed value elements of effects, "input" elements and matrix
// text. Each adds to an existing parent element and returns what it made (null for a null
// parent). Numbers are "%f" text (six decimals) and decimal integers, never through the locale.
// Texts are stored escaped, so names holding markup characters stay names.
#pragma once

#include "sdk/core/QelString.h"

#include <string>
#include <vector>

struct _xmlNode;
typedef struct _xmlNode xmlNode;

class QelAffineMatrix;
class QelColor;
class QelMatrix;
struct QelVector2;
struct QelVector4;

// ---- Number text -----------------------------------------------------------------------------------
// Appends "%f" text of the value (six decimals, no exponent).
void QelColladaAppendDouble(std::string& out, double value);
QelString QelColladaDoubleText(double value);
QelString QelColladaIntText(int value);

// ---- Elements --------------------------------------------------------------------------------------
// A child holding the text (empty when null), stored escaped.
xmlNode* QelColladaAddChild(xmlNode* parent, const char* name, const char* text = nullptr);
void QelColladaSetAttribute(xmlNode* element, const char* name, const char* value);

// ---- Arrays ----------------------------------------------------------------------------------------
xmlNode* QelColladaAddFloat3Array(xmlNode* parent, const char* id, const std::vector<QelVector4>& items);
xmlNode* QelColladaAddFloat2Array(xmlNode* parent, const char* id, const std::vector<QelVector2>& items);
xmlNode* QelColladaAddFloat4Array(xmlNode* parent, const char* id, const std::vector<QelColor>& items);
// 16 values a line, each line started by a newline.
xmlNode* QelColladaAddFloatArray(xmlNode* parent, const char* id, const double* values, size_t count);
// Lines of about 70 characters.
xmlNode* QelColladaAddNameArray(xmlNode* parent, const char* id, const std::vector<QelString>& names);

// ---- Sources ---------------------------------------------------------------------------------------
// id may be null (no "id").
xmlNode* QelColladaAddVector3Source(xmlNode* parent, const char* id, const std::vector<QelVector4>& items);
xmlNode* QelColladaAddVector2Source(xmlNode* parent, const char* id, const std::vector<QelVector2>& items);
xmlNode* QelColladaAddColorSource(xmlNode* parent, const char* id, const std::vector<QelColor>& items);
void QelColladaAddColorArrayAndAccessor(xmlNode* source, const char* id, const std::vector<QelColor>& items);
// No name: one accessor over every value with an unnamed param; n names: one accessor per name.
xmlNode* QelColladaAddFloatSource(xmlNode* parent, const char* id, const std::vector<QelString>& paramNames,
                                  const std::vector<double>& values, bool techniqueCommon = true);
xmlNode* QelColladaAddNameSource(xmlNode* parent, const char* id, const std::vector<QelString>& names,
                                 const char* paramType, bool techniqueCommon = true);
// Each matrix transposed (translation as the 4th, 8th and 12th values), stride 16, "float4x4".
xmlNode* QelColladaAddAffineMatrixSource(xmlNode* parent, const char* id, const std::vector<QelAffineMatrix>& matrices);
// Each matrix in storage order.
xmlNode* QelColladaAddMatrixSource(xmlNode* parent, const char* id, const std::vector<QelMatrix>& matrices);
// The sampler sources of one animation: count items of stride values each, params of the type.
xmlNode* QelColladaAddStridedFloatSource(xmlNode* parent, const char* id, const double* values, int count, int stride);
xmlNode* QelColladaAddStridedNameSource(xmlNode* parent, const char* id, const QelString* names, int count, int stride);

// ---- Accessors and params --------------------------------------------------------------------------
xmlNode* QelColladaAddXYZAccessor(xmlNode* source, const char* accessorSource, int count);
xmlNode* QelColladaAddSTAccessor(xmlNode* source, const char* accessorSource, int count);
xmlNode* QelColladaAddAccessor(xmlNode* parent, const char* accessorSource, int count, int stride,
                               const char* paramName, const char* paramType);
xmlNode* QelColladaAddAccessorWithFlow(xmlNode* parent, const char* accessorSource, int count, int stride,
                                       const char* paramName, const char* paramType);
xmlNode* QelColladaAddXYZAccessorInProfile(xmlNode* parent, const char* profile, const char* accessorSource, int count);
xmlNode* QelColladaAddSTAccessorInProfile(xmlNode* parent, const char* profile, const char* accessorSource, int count);
void QelColladaAddColorSourceInProfile(xmlNode* source, const char* id, const std::vector<QelColor>& items);
// 0 "IN", 1 "OUT", 2 "INOUT"; other kinds add nothing.
void QelColladaSetFlow(xmlNode* element, int kind);
xmlNode* QelColladaAddFloat3Param(xmlNode* parent, const char* name, double x, double y, double z, int kind);
xmlNode* QelColladaAddFloatParam(xmlNode* parent, const char* name, double value, int kind);
xmlNode* QelColladaAddBoolParam(xmlNode* parent, const char* name, bool value, int kind);
xmlNode* QelColladaAddParam(xmlNode* parent, const char* name, const char* type, const char* text, int kind);

// ---- Typed value elements of effects ---------------------------------------------------------------
// name holding "color" (sid name) with red, green, blue and 1.000000.
xmlNode* QelColladaAddColorValue(xmlNode* parent, const char* name, double red, double green, double blue);
xmlNode* QelColladaAddFloatValue(xmlNode* parent, const char* name, double value);
xmlNode* QelColladaAddColor4Value(xmlNode* parent, const char* name, double red, double green, double blue,
                                  double alpha);
xmlNode* QelColladaAddFloat3Value(xmlNode* parent, const char* name, double x, double y, double z);
xmlNode* QelColladaAddBoolValue(xmlNode* parent, const char* name, bool value);
xmlNode* QelColladaAddTextValue(xmlNode* parent, const char* name, const char* childName, const char* text);
xmlNode* QelColladaAddTechnique(xmlNode* parent, const char* profile);

// ---- Inputs and text -------------------------------------------------------------------------------
// "offset" and "set" only when not -1, "source" ("#" + id) only when an id is given.
xmlNode* QelColladaAddInput(xmlNode* parent, const char* semantic, const char* sourceId, int offset = -1,
                            int set = -1);
xmlNode* QelColladaAddIndexedInput(xmlNode* parent, const char* semantic, const char* sourceId, int index);
// M0 M4 M8 M12 M1 ... M15, blank separated, ending with a newline.
QelString QelColladaMatrixToText(const double* matrix);
