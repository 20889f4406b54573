// QelGeometry: the common base of the concrete geometries (mesh, NURBS, patch, curves...), between
// the geometry base and them. It declares no properties of its own. Here it carries its class
// registration and the optional pivot matrix (absent until first set, freed on Destruct); what
// deforms a geometry (deformers, shapes) is added by the deformer subsystem.
#pragma once

#include "sdk/geometry/QelGeometryBase.h"

class QelAffineMatrix;

class QelGeometry : public QelGeometryBase {
public:
    static QelClassId ClassId;

    static QelGeometry* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelGeometry* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;

    // Copies the pivot into the matrix (identity when there is none) and returns it.
    QelAffineMatrix& GetPivot(QelAffineMatrix& matrix) const;
    // Allocates the pivot on first use; false when that fails.
    bool SetPivot(const QelAffineMatrix& matrix);
    bool HasPivot() const { return mPivot != nullptr; }

protected:
    QelGeometry(QelManager* manager, const char* name) : QelGeometryBase(manager, name) {}
    ~QelGeometry() override;

private:
    QelAffineMatrix* mPivot = nullptr;
};
