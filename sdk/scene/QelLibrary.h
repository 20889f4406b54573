// QelLibrary: a document of assets: shading objects (lights, surface materials, textures), objects
// brought in from other documents, and sub-libraries (all source objects of its root property; its
// parent library is its first library destination). Its two settings, "SystemLibrary" and
// "LocalizationPrefix", live on its document information. Its localisation catalog is made on
// first use, owned by the library and registered with the manager until the library goes.
// Media files copied by ImportAssets always land inside the library's media folder.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/scene/QelDocument.h"

class QelLocalization;

class QelLibrary : public QelDocument {
public:
    static QelClassId ClassId;

    static QelLibrary* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelLibrary* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // The library's own catalog first, then the manager-wide translation.
    const char* Localize(const char* text, const char* defaultText = nullptr) const override;
    // The document part, then "SystemLibrary" false and "LocalizationPrefix" empty.
    void Construct(const QelObject* source) override;
    // Unregisters and destroys the localisation, then the document part.
    void Destruct(bool recursive) override;

    // Library tree.
    QelLibrary* GetParentLibrary() const;
    bool AddSubLibrary(QelLibrary* library);
    bool RemoveSubLibrary(QelLibrary* library);
    int GetSubLibraryCount() const;
    // Null out of range.
    QelLibrary* GetSubLibrary(int index) const;

    // Settings on the document information (nothing, false or empty without one).
    void SetSystemLibrary(bool systemLibrary);
    bool IsSystemLibrary() const;
    void SetLocalizationPrefix(const char* prefix);
    // "QELASSET" when the prefix is empty.
    QelString GetLocalizationPrefix() const;
    // Made on first call; its catalog is named after the prefix and found through the manager's
    // external-reference folders.
    QelLocalization* GetLocalization() const;

    // Shading objects: objects of (or derived from) the light, surface-material and texture classes.
    static bool IsShadingObject(const QelObject* object);
    // False, nothing connected, for any other object.
    bool AddShadingObject(QelObject* object);
    bool RemoveShadingObject(QelObject* object);
    int GetShadingObjectCount() const;
    // The index-th shading member in connection order; null when there are not that many.
    QelObject* GetShadingObject(int index) const;

    // Moves the source document's assets (every member except global settings and plain
    // collections, with what they depend on) into this library. With a "SrcDocumentUrl" on this
    // library, the media files their "XRefUrl" properties name relative to their document's folder
    // are copied into the media folder (that URL with extension ".qem"); a name that would leave
    // the folder is never copied. True when no asset is left in the source.
    bool ImportAssets(QelDocument* source);
    // A clone of the asset, made with the asset as its reference source, together with clones of
    // what it depends on (binding tables and implementations aside; a curve node brings its layer
    // and stack), created in the container. Null for a null asset or when no clone was made.
    static QelObject* CloneAsset(const QelObject* asset, QelObject* container);

protected:
    QelLibrary(QelManager* manager, const char* name) : QelDocument(manager, name) {}
    ~QelLibrary() override = default;

private:
    mutable QelLocalization* mLocalization = nullptr;
};
