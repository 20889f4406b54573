// QelAlembicObject: the wrapper the Alembic import keeps for every importable archive object, one
// class per schema kind. It holds the object and flat lists of all its scalar and array properties
// (nested compounds included, depth-first) and answers the four questions the importer asks of any
// object: is it animated, when does it start and stop, how many samples has it. Objects without
// samples of their own (static shapes, static transforms) borrow the answers from the unbroken
// chain of transforms above them.
#pragma once

#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/alembic/archive/AbcGeom.h"

#include <string>
#include <vector>

class QelAlembicObject;
class QelObject;

// One entry of the importer's object table.
struct QelAlembicObjectHandle {
    QelAlembicObject* wrapper = nullptr; // owned
    QelObject* result = nullptr;         // what the import made for it (not owned)
};

// Schema kinds in the order the kind tests run.
enum class QelAlembicKind { None, Xform, PolyMesh, Curves, SubD, NuPatch, Material };

// The kind whose schema the header matches strictly; None for every other schema.
QelAlembicKind QelAlembicKindOf(const Alembic::Abc::ObjectHeader& header);
inline bool QelAlembicIsGeometry(QelAlembicKind kind)
{
    return kind == QelAlembicKind::PolyMesh || kind == QelAlembicKind::Curves || kind == QelAlembicKind::SubD ||
           kind == QelAlembicKind::NuPatch;
}

// Seconds as ticks, saturated to the tick range (a file's times may be anything finite).
QelTime QelAlembicSecondsToTime(double seconds);

class QelAlembicObject {
public:
    // Gives the handle a new wrapper of the object's kind (and no result); the handle as given.
    static QelAlembicObjectHandle* Create(QelAlembicObjectHandle* handle, const Alembic::Abc::IObject& object);

    virtual ~QelAlembicObject() = default;

    Alembic::Abc::ObjectReaderPtr GetObjectReader() const { return mObject.getPtr(); }
    const Alembic::Abc::IObject& GetObject() const { return mObject; }
    QelAlembicKind GetKind() const { return mKind; }

    virtual bool IsAnimated() const;
    virtual QelTime GetStartTime() const;
    virtual QelTime GetStopTime() const;
    virtual int GetSampleCount() const;

    int GetArrayPropertyCount() const { return int(mArrays.size()); }
    int GetScalarPropertyCount() const { return int(mScalars.size()); }
    // Copies; invalid outside 0 .. count-1 or when no property has the name.
    Alembic::Abc::IArrayProperty GetArrayProperty(int index) const;
    Alembic::Abc::IScalarProperty GetScalarProperty(int index) const;
    Alembic::Abc::IArrayProperty FindArrayProperty(const std::string& name) const;
    Alembic::Abc::IScalarProperty FindScalarProperty(const std::string& name) const;

protected:
    QelAlembicObject(const Alembic::Abc::IObject& object, QelAlembicKind kind);
    // The schema's own sample count, time sampling and topology (or own transform) test.
    virtual size_t OwnSampleCount() const = 0;
    virtual Alembic::Abc::TimeSamplingPtr OwnTimeSampling() const = 0;
    virtual bool OwnAnimated() const = 0;

private:
    void CollectProperties(const Alembic::Abc::ICompoundProperty& compound);
    // The time of sample n of the sampling, or, for an object without samples of its own, of the
    // outermost transform of the chain above it.
    QelTime ChainTime(bool stop) const;

    Alembic::Abc::IObject mObject;
    QelAlembicKind mKind;
    std::vector<Alembic::Abc::IArrayProperty> mArrays;
    std::vector<Alembic::Abc::IScalarProperty> mScalars;
};
