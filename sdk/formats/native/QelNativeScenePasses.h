// Passes over a scene just read from an older native file, shared by the version-6 and version-7
// readers: each brings what older files stored in another form into the form the scene model
// keeps. None reports failure; each leaves what does not fit its rule as it is.
#pragma once

class QelBlendShapeChannel;
class QelGeometry;
class QelScene;
class QelString;

// The switcher's "Camera Index" values and keys count the switcher's camera names (1-based); they
// become positions (1-based) among the scene's cameras. Values naming no camera stay.
void QelRemapCameraSwitcherIndices(QelScene* scene);
// A channel's weight kept in a property of the geometry (or of its first node) named after the
// channel's shape: its value and animation move to the channel's "DeformPercent", the property goes.
void QelMoveShapeWeightProperty(QelScene* scene, const char* shapeName, QelBlendShapeChannel* channel,
                                QelGeometry* geometry);
// Each texture's "Texture alpha" becomes the alpha of the same index of the layered textures it
// is a source of (values outside 0..1 are refused by the layered texture).
void QelCopyLayeredTextureAlphas(QelScene* scene);
// Constrained objects linked as destinations of a constraint's property become its sources.
void QelReverseConstrainedLinks(QelScene* scene);
// A producer camera's node translation without animation takes the camera's position.
void QelBindProducerCameraTranslations(QelScene* scene);
// The vertex-cache channel type a channel's interpretation text names ("position" 0, "normal"
// without "binormal" 1, "uv" 2, "tangent" 3, "binormal" 4; case ignored): the first of these whose
// word occurs and whose type differs from the current one; the current type when none does.
int QelChannelTypeOfInterpretation(const QelString& interpretation, int current);
// Each vertex-cache deformer whose cache opens for reading takes the channel type its channel's
// interpretation names; the cache is closed again.
void QelAssignVertexCacheChannelTypes(QelScene* scene);
