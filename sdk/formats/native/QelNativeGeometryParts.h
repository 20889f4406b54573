// Pieces of NURBS records the native writers of versions 6 and 7 share: the object a NURBS kind is
// written from (a converted copy when the object asks for a U/V swap), the form names and the
// display, order, dimension, step and form fields. Internal to the writers.
#pragma once

#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"

class QelManager;

inline const char* QelNativeNurbsFormText(int form)
{
    return form == kQelNurbsPeriodic ? "Periodic" : form == kQelNurbsClosed ? "Closed" : "Open";
}

// Curves number their forms apart from surfaces (open 0, closed 1, periodic 2).
inline const char* QelNativeNurbsCurveFormText(int form)
{
    return form == kQelNurbsCurvePeriodic ? "Periodic" : form == kQelNurbsCurveClosed ? "Closed" : "Open";
}

// The object a NURBS kind is written from: a converted copy when the object asks for a U/V swap or
// a cluster re-mapping (destroyed with the holder), else the object itself.
template <typename T> class QelSwappedCopy {
public:
    template <typename Swap> QelSwappedCopy(T* object, bool swapUV, bool swapClusters, QelManager* manager, Swap swap)
        : mObject(object)
    {
        if (!swapUV && !swapClusters) return;
        mConverted = true;
        QelGeometryConverter converter(manager);
        mCopy = swap(converter, object, swapUV, swapClusters);
    }
    ~QelSwappedCopy()
    {
        if (mCopy) mCopy->Destroy(true);
    }
    QelSwappedCopy(const QelSwappedCopy&) = delete;
    QelSwappedCopy& operator=(const QelSwappedCopy&) = delete;
    // Null when the conversion failed: nothing is written then.
    T* Get() const { return mCopy ? mCopy : (mConverted ? nullptr : mObject); }

private:
    T* mObject;
    T* mCopy = nullptr;
    bool mConverted = false;
};

// The display, order, dimension, step and form fields NURBS and NURBS surfaces share.
template <typename Grid> void QelWriteNativeNurbsGrid(QelNativeFile& file, Grid* grid, const char* orderField)
{
    file.BeginWriteField("SurfaceDisplay");
    file.WriteInt(grid->GetSurfaceMode());
    file.WriteInt(grid->GetUStep());
    file.WriteInt(grid->GetVStep());
    file.EndWriteField();
    const auto pair = [&](const char* name, int u, int v) {
        file.BeginWriteField(name);
        file.WriteInt(u);
        file.WriteInt(v);
        file.EndWriteField();
    };
    pair(orderField, grid->GetUOrder(), grid->GetVOrder());
    pair("Dimensions", grid->GetUCount(), grid->GetVCount());
    pair("Step", grid->GetUStep(), grid->GetVStep());
    file.BeginWriteField("Form");
    file.WriteString(QelNativeNurbsFormText(grid->GetUForm()));
    file.WriteString(QelNativeNurbsFormText(grid->GetVForm()));
    file.EndWriteField();
}

