// QelLayerElement: one data channel of a geometry (normals, UVs, materials, ...): a direct array of
// values, an int index array, and the mapping and reference modes that say how entries map onto
// the geometry. Elements are no SDK objects: they come from the SDK allocator, belong to the layer
// that stores them and sit in their owner container's element list (AttachElement/DetachElement).
// Every template element owns both arrays from Create on; the user-data element also owns one
// column array per numeric column.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/object/QelDataType.h"

class QelColor;
class QelLayerContainer;
class QelObject;
class QelStream;
struct QelVector2;
struct QelVector4;

enum class QelMappingMode : int {
    None = 0,
    ByControlPoint = 1,
    ByPolygonVertex = 2,
    ByPolygon = 3,
    ByEdge = 4,
    AllSame = 5,
};

enum class QelReferenceMode : int {
    Direct = 0,
    Index = 1,
    IndexToDirect = 2,
};

enum class QelLayerElementType : int {
    Undefined = 0,
    Normal = 1,
    Binormal = 2,
    Tangent = 3,
    Material = 4,
    PolygonGroup = 5,
    UV = 6,
    VertexColor = 7,
    Smoothing = 8,
    VertexCrease = 9,
    EdgeCrease = 10,
    Hole = 11,
    UserData = 12,
    Visibility = 13,
    // Texture channels 14..30.
    TextureDiffuse = 14,
    TextureDiffuseFactor = 15,
    TextureEmissive = 16,
    TextureEmissiveFactor = 17,
    TextureAmbient = 18,
    TextureAmbientFactor = 19,
    TextureSpecular = 20,
    TextureSpecularFactor = 21,
    TextureShininess = 22,
    TextureNormalMap = 23,
    TextureBump = 24,
    TextureTransparent = 25,
    TextureTransparencyFactor = 26,
    TextureReflection = 27,
    TextureReflectionFactor = 28,
    TextureDisplacement = 29,
    TextureVectorDisplacement = 30,
};

inline constexpr int kQelLayerElementTypeLast = 13;  // last non-texture type
inline constexpr int kQelTextureChannelFirst = 14;
inline constexpr int kQelTextureChannelLast = 30;
inline constexpr int kQelTextureChannelTotal = kQelTextureChannelLast - kQelTextureChannelFirst + 1;

class QelLayerElement {
public:
    // Type names written by native files, indexed by type (entry 0 is unused and empty).
    static constexpr const char* TypeNames[kQelLayerElementTypeLast + 1] = {
        "",
        "LayerElementNormal",
        "LayerElementBinormal",
        "LayerElementTangent",
        "LayerElementMaterial",
        "LayerElementPolygonGroup",
        "LayerElementUV",
        "LayerElementColor",
        "LayerElementSmoothing",
        "LayerElementVertexCrease",
        "LayerElementEdgeCrease",
        "LayerElementHole",
        "LayerElementUserData",
        "LayerElementVisibility",
    };
    // Per texture channel, indexed by channel - 14.
    static constexpr const char* TextureChannelDataTypes[kQelTextureChannelTotal] = {
        "Diffuse", "DiffuseFactor", "Emissive", "EmissiveFactor", "Ambient", "AmbientFactor",
        "Specular", "SpecularFactor", "Shininess", "NormalMap", "Bump", "Transparent",
        "TransparencyFactor", "Reflection", "ReflectionFactor", "Displacement", "VectorDisplacement",
    };
    static constexpr const char* TextureNames[kQelTextureChannelTotal] = {
        "LayerElementTexture",
        "LayerElementDiffuseFactorTextures",
        "LayerElementEmissive_Textures",
        "LayerElementEmissiveFactorTextures",
        "LayerElementAmbientTextures",
        "LayerElementAmbientFactorTextures",
        "LayerElementSpecularTextures",
        "LayerElementSpecularFactorTextures",
        "LayerElementShininessTextures",
        "LayerElementNormalMapTextures",
        "LayerElementBumpTextures",
        "LayerElementTransparentTextures",
        "LayerElementTransparencyFactorTextures",
        "LayerElementReflectionTextures",
        "LayerElementReflectionFactorTextures",
        "LayerElementDisplacementTextures",
        "LayerElementVectorDisplacementTextures",
    };
    static constexpr const char* UVNames[kQelTextureChannelTotal] = {
        "LayerElementUV",
        "LayerElementDiffuseFactorUV",
        "LayerElementEmissiveUV",
        "LayerElementEmissiveFactorUV",
        "LayerElementAmbientUV",
        "LayerElementAmbientFactorUV",
        "LayerElementSpecularUV",
        "LayerElementSpecularFactorUV",
        "LayerElementShininessUV",
        "LayerElementNormalMapUV",
        "LayerElementBumpUV",
        "LayerElementTransparentUV",
        "LayerElementTransparencyFactorUV",
        "LayerElementReflectionUV",
        "LayerElementReflectionFactorUV",
        "LayerElementDisplacementUV",
        "LayerElementVectorDisplacementUV",
    };
    // The registered data type of a texture channel (14..30); the invalid type otherwise.
    static const QelDataType& GetTextureChannelDataType(int channel);

    // Base: does nothing, true.
    virtual bool Clear();
    virtual ~QelLayerElement();
    // Leaves the old owner's element list, records the new owner and joins its list (when not
    // null). The instance is the node index a material element binds to; others ignore it.
    virtual void SetOwner(QelLayerContainer* owner, int instance = 0);
    virtual int GetMemorySize();
    virtual bool ContentWriteTo(QelStream& stream);
    virtual bool ContentReadFrom(QelStream& stream);
    // Creates the direct array (the data type's base value type) and the int index array.
    virtual bool AllocateArrays();

    // Detaches from the owner's element list, destroys and frees the element.
    void Destroy();

    QelMappingMode GetMappingMode() const { return mMappingMode; }
    void SetMappingMode(QelMappingMode mode) { mMappingMode = mode; }
    QelReferenceMode GetReferenceMode() const { return mReferenceMode; }
    void SetReferenceMode(QelReferenceMode mode) { mReferenceMode = mode; }
    const char* GetName() const { return mName.Buffer(); }
    void SetName(const char* name) { mName = name; }
    // The element's data type (one of the process-wide shared ones); invalid when unset.
    const QelDataType& GetDataType() const;
    void SetDataType(const QelDataType& type);
    QelLayerContainer* GetOwner() const { return mOwner; }
    // Null until AllocateArrays ran (or when it failed).
    QelLayerElementArray* GetDirectArray() const { return mDirectArray; }
    QelLayerElementArray* GetIndexArray() const { return mIndexArray; }

    // Converts the by-polygon index array of a mesh's element to by-polygon-vertex. 1 done or
    // nothing to do, 0 impossible (no array, owner not a mesh), -1 unsupported mode pair.
    int RemapIndexTo(QelMappingMode mode, QelLayerElementArray* indexArray);

    // Create's steps after construction: name, data type, arrays, owner (instance 0). False when
    // the arrays could not be made.
    bool Initialize(QelLayerContainer* owner, const char* name, const QelDataType& type);

protected:
    QelLayerElement() = default;
    QelLayerElement(const QelLayerElement&) = delete;
    QelLayerElement& operator=(const QelLayerElement&) = delete;
    // The arrays and modes of another element of the same item type (the assignment).
    template <typename T> void CopyArraysFrom(const QelLayerElement& source);
    // GetMemorySize's common part: per-item bytes x direct count + 4 x index count.
    int ArraysMemorySize(int itemBytes);
    void DestroyArrays();

    QelMappingMode mMappingMode = QelMappingMode::None;
    QelReferenceMode mReferenceMode = QelReferenceMode::Direct;
    QelString mName;
    const QelDataType* mDataType = nullptr;
    QelLayerContainer* mOwner = nullptr;
    QelLayerElementArray* mDirectArray = nullptr;
    QelLayerElementArray* mIndexArray = nullptr;
};

// One template per direct item type; the typed accessors go through it.
template <typename T> class QelLayerElementTemplate : public QelLayerElement {
public:
    using ItemType = T;

    bool Clear() override;
    int GetMemorySize() override;

    // Direct item i read as T (zeros when out of range).
    T GetDirectItem(int index) { return mDirectArray ? mDirectArray->GetAt<T>(index) : T{}; }
    int GetDirectCount() { return mDirectArray ? mDirectArray->GetCount() : 0; }
    int GetIndexCount() { return mIndexArray ? mIndexArray->GetCount() : 0; }

    QelLayerElementTemplate& operator=(const QelLayerElementTemplate& source)
    {
        if (this != &source) CopyArraysFrom<T>(source);
        return *this;
    }

protected:
    QelLayerElementTemplate() = default;
};

extern template class QelLayerElementTemplate<QelVector4>;
extern template class QelLayerElementTemplate<QelVector2>;
extern template class QelLayerElementTemplate<QelColor>;
extern template class QelLayerElementTemplate<int>;
extern template class QelLayerElementTemplate<double>;
extern template class QelLayerElementTemplate<void*>;
extern template class QelLayerElementTemplate<bool>;

#define QEL_LAYER_ELEMENT_CLASS(Name, Item)                                                  \
    class Name : public QelLayerElementTemplate<Item> {                                      \
    public:                                                                                  \
        static Name* Create(QelLayerContainer* owner, const char* name);                     \
        Name& operator=(const Name& source)                                                  \
        {                                                                                    \
            QelLayerElementTemplate<Item>::operator=(source);                                \
            return *this;                                                                    \
        }                                                                                    \
    }

QEL_LAYER_ELEMENT_CLASS(QelLayerElementNormal, QelVector4);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementBinormal, QelVector4);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementTangent, QelVector4);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementPolygonGroup, int);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementUV, QelVector2);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementVertexColor, QelColor);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementSmoothing, int);
// Vertex and edge creases share this class; only their layer slot and type name differ.
QEL_LAYER_ELEMENT_CLASS(QelLayerElementCrease, double);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementHole, bool);
QEL_LAYER_ELEMENT_CLASS(QelLayerElementVisibility, bool);

#undef QEL_LAYER_ELEMENT_CLASS

// Materials: the direct array's storage mirrors the materials of the owner's instance-th node.
// An empty array shows the node's materials; a write given back reorders the node's material
// connections to follow the array.
class QelLayerElementMaterial : public QelLayerElementTemplate<void*> {
public:
    static QelLayerElementMaterial* Create(QelLayerContainer* owner, const char* name);
    void SetOwner(QelLayerContainer* owner, int instance = 0) override;
    bool AllocateArrays() override;
    virtual void SetInstance(int instance);
    int GetInstance() const { return mInstance; }

    QelLayerElementMaterial& operator=(const QelLayerElementMaterial& source)
    {
        QelLayerElementTemplate<void*>::operator=(source);
        return *this;
    }

private:
    int mInstance = 0;
};

// Textures: reference mode 2 at creation; blend mode and alpha are stored and copied, not read.
class QelLayerElementTexture : public QelLayerElementTemplate<void*> {
public:
    static QelLayerElementTexture* Create(QelLayerContainer* owner, const char* name);
    int GetMemorySize() override;

    int GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(int mode) { mBlendMode = mode; }
    double GetAlpha() const { return mAlpha; }
    void SetAlpha(double alpha) { mAlpha = alpha; }

    QelLayerElementTexture& operator=(const QelLayerElementTexture& source)
    {
        QelLayerElementTemplate<void*>::operator=(source);
        return *this;
    }

    QelLayerElementTexture() { mReferenceMode = QelReferenceMode::IndexToDirect; }

private:
    int mBlendMode = 0;
    double mAlpha = 1.0;
};

// User data: one column per data type; the direct array holds one reference per column to an
// owned QelLayerElementArray of the column's base type (bool, int, float or double columns; other
// columns hold null).
class QelLayerElementUserData : public QelLayerElementTemplate<void*> {
public:
    // Copies the column types and names (names may be null: empty). Null when the counts differ
    // or allocation fails.
    static QelLayerElementUserData* Create(QelLayerContainer* owner, const char* name, int id,
                                           const QelArray<QelDataType>& columnTypes,
                                           const QelArray<const char*>& columnNames);
    static QelLayerElementUserData* CreateCopy(QelLayerContainer* owner, QelLayerElementUserData* source);
    ~QelLayerElementUserData() override;

    bool Clear() override;
    int GetMemorySize() override;
    bool AllocateArrays() override;
    // Reads the stream like every element but keeps the column arrays it owns: references in the
    // stream are never adopted. False, too, when the stream's column count differs.
    bool ContentReadFrom(QelStream& stream) override;

    int GetId() const { return mId; }
    int GetColumnCount() const { return mColumnTypes.GetCount(); }
    using QelLayerElement::GetDataType;
    // The data type of column i; invalid out of range.
    const QelDataType& GetDataType(int column) const;
    // The name of column i; "" out of range.
    const char* GetColumnName(int column) const;
    // The array of column i; null for a non-numeric column or an index out of range.
    QelLayerElementArray* GetColumnArray(int column);
    // Every numeric column sized to n items (new ones zero).
    void ResizeAllDirectArrays(int n);

    QelLayerElementUserData() = default;

private:
    bool SetColumns(const QelArray<QelDataType>& types, const QelArray<const char*>& names);
    void DestroyColumns();

    int mId = 0;
    QelArray<QelDataType> mColumnTypes;
    QelArray<QelString*> mColumnNames;
};
