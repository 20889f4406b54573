// QelNativeLayerReading: the layer elements and "Layer" records of geometry records, as the native
// readers of versions 5, 6 and 7 store them, and the mesh fields every version shares. Every element
// of every kind is read first, in file order, into one list per kind; then the "Layer" blocks place
// list entries into the geometry's layers. The versions differ in the kinds they know (version 5:
// materials, normals, colours, polygon groups and channel 14's textures and UVs), in the words of
// mapping and blend modes, and in whether texture elements carry data (versions 5 and 6) or are
// made fresh by their layer (version 7).
#pragma once

#include "sdk/core/QelArray.h"

#include <type_traits>
#include <vector>

class QelGeometryBase;
class QelLayerContainer;
class QelLayerElement;
class QelLayerElementArray;
class QelManager;
class QelMesh;
class QelNativeFile;
struct QelLayerElementKind;

class QelNativeLayerReading {
public:
    QelNativeLayerReading(QelNativeFile& file, QelManager* manager, int version)
        : mFile(file), mManager(manager), mVersion(version)
    {
    }

    // Every element field of the current block, then the "Layer" blocks that place them.
    bool ReadLayers(QelLayerContainer* geometry);

    // The mapping word's mode; version 5 knows no "ByEdge".
    int MappingModeFromName(const char* word) const;
    // The texture blend word's mode: version 5 knows five words (others 0), version 6 the whole
    // table (others 5, "Screen" and "Hardlight" only with the tab the files carry).
    int BlendModeFromName(const char* word) const;

    int ReadIntArrayInto(QelLayerElementArray* array);
    int ReadFloatArrayInto(QelLayerElementArray* array);
    int ReadDoubleArrayInto(QelLayerElementArray* array);
    int ReadBoolArrayInto(QelLayerElementArray* array);

private:
    using ElementList = QelArray<QelLayerElement*>;
    QelLayerElement* ReadElement(QelLayerContainer* geometry, const QelLayerElementKind& kind);
    void ReadEvery(QelLayerContainer* geometry, const QelLayerElementKind& kind, ElementList& list);
    void ReadTextures(QelLayerContainer* geometry, int channel, ElementList& list);
    void ReadUserData(QelLayerContainer* geometry, ElementList& list);

    QelNativeFile& mFile;
    QelManager* mManager;
    int mVersion;
};

// The numbers of the current field: its array value in version-7 files, its plain list of values
// in older ones (copied here, so never more than the field holds). The pointer lives as long as
// this object and the field.
template <typename T> class QelNativeNumbers {
public:
    const T* Read(QelNativeFile& file, int& count);

private:
    std::vector<std::conditional_t<std::is_same_v<T, bool>, unsigned char, T>> mStorage;
};

// ---- Mesh fields shared by the versions ----
// "Vertices": three doubles per control point, in file order.
void QelReadNativeControlPoints(QelNativeFile& file, QelGeometryBase* geometry);
// "PolygonVertexIndex": a negative value v ends its polygon at control point -v - 1 (the most
// negative int ends at INT_MAX - 1).
void QelReadNativePolygonIndex(QelNativeFile& file, QelMesh* mesh);
// "Edges": the edge starts, in file order.
void QelReadNativeMeshEdges(QelNativeFile& file, QelMesh* mesh);
// "Smoothness" and, only with it, the other subdivision settings.
void QelReadNativeMeshSmoothness(QelNativeFile& file, QelMesh* mesh);
