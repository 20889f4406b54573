// QelImplementation: how a shading object (material, texture, light) is realised by one hardware
// or renderer shader: language and render API, named constants (children of "Constants"), and the
// binding tables and binding operators connected as sources of its root property.
// The filters select implementations by language and API; "*" matches anything.
// Tables and operators made by an implementation are numbered by two process-wide counters that
// start at 1 and are never reset.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/object/QelObject.h"

class QelBindingTable;
class QelBindingOperator;

class QelImplementation : public QelObject {
public:
    static QelClassId ClassId;

    static constexpr const char* kShaderLanguage = "ShaderLanguage";
    static constexpr const char* kShaderLanguageVersion = "ShaderLanguageVersion";
    static constexpr const char* kRenderAPI = "RenderAPI";
    static constexpr const char* kRenderAPIVersion = "RenderAPIVersion";
    static constexpr const char* kRootBindingName = "RootBindingName";
    static constexpr const char* kConstants = "Constants";

    static QelImplementation* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelImplementation* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    // The "Constants" compound; invalid when missing.
    QelProperty GetConstants() const;

    // A table named "<target name> <n>" (n from the table counter), in the implementation's
    // document when it has one, with "TargetName" and "TargetType" set, connected as a source.
    QelBindingTable* AddNewTable(const char* targetName, const char* targetType);
    int GetTableCount() const;
    QelBindingTable* GetTable(int index);
    const QelBindingTable* GetTable(int index) const;
    // The first connected table whose property equals the text (exact); null when none.
    QelBindingTable* GetTableByTargetName(const char* name);
    const QelBindingTable* GetTableByTargetName(const char* name) const;
    QelBindingTable* GetTableByTargetType(const char* type);
    const QelBindingTable* GetTableByTargetType(const char* type) const;
    // The table named by "RootBindingName".
    QelBindingTable* GetRootTable();
    const QelBindingTable* GetRootTable() const;

    // An operator named "<target name> <n>" (n from the operator counter), always in the
    // manager, with "FunctionName" and "TargetName" set, connected as a source; null when it
    // cannot be made.
    QelBindingOperator* AddNewBindingOperator(const char* targetName, const char* functionName);
    int GetBindingOperatorCount() const;
    QelBindingOperator* GetOperatorByTargetName(const char* name) const;

    // The "render" value of the description the implementation was read from.
    const QelString& GetRenderName() const { return mRenderName; }
    void SetRenderName(const char* name) { mRenderName = name; }
    // The resolved path of the description the implementation was read from; empty otherwise.
    // Setting it records the implementation as the one read from that path in its manager, so a
    // second read of the same description reuses it instead of making new objects.
    const QelString& GetDescriptionPath() const { return mDescriptionPath; }
    void SetDescriptionPath(const char* path);
    // The live implementation of the manager recorded for the path; null when none.
    static QelImplementation* FindByDescriptionPath(const QelManager* manager, const char* path);

    QelProperty ShaderLanguage;
    QelProperty ShaderLanguageVersion;
    QelProperty RenderAPI;
    QelProperty RenderAPIVersion;
    QelProperty RootBindingName;

protected:
    QelImplementation(QelManager* manager, const char* name);
    ~QelImplementation() override;

private:
    QelString mRenderName;
    QelString mDescriptionPath;
};

// A predicate over implementations.
class QelImplementationFilter {
public:
    virtual ~QelImplementationFilter() = default;
    virtual bool Accept(const QelObject* object) const = 0;
    virtual bool Reject(const QelObject* object) const { return !Accept(object); }
};

// Accepts implementations whose language, API and versions match the criteria ("*": anything),
// compared case-sensitively.
class QelImplementationApiFilter : public QelImplementationFilter {
public:
    static constexpr const char* kDefaultAPI = "*";
    static constexpr const char* kDefaultAPIVersion = "*";
    static constexpr const char* kDefaultLanguage = "*";
    static constexpr const char* kDefaultLanguageVersion = "*";

    explicit QelImplementationApiFilter(const char* renderAPI = kDefaultAPI,
                                        const char* renderAPIVersion = kDefaultAPIVersion,
                                        const char* shaderLanguage = kDefaultLanguage,
                                        const char* shaderLanguageVersion = kDefaultLanguageVersion);
    ~QelImplementationApiFilter() override = default;
    bool Accept(const QelObject* object) const override;

private:
    QelString mRenderAPI;
    QelString mRenderAPIVersion;
    QelString mShaderLanguage;
    QelString mShaderLanguageVersion;
};

// True for a non-null light, surface material or texture.
bool QelIsShadingObject(const QelObject* object);
