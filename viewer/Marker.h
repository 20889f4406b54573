// The draw object of a marker: a cube (standard red, optical cyan) or a bevelled box (FK effector
// yellow, IK effector red), drawn as lines in the overlay pass in its node's space.
#pragma once

#include "viewer/Drawable.h"

class QelMarker;

namespace Platform::Gfx {
class DeviceContext;
}

namespace Tessarin {

class LineFigure;

class Marker : public Drawable {
public:
    static constexpr int kTypeCount = 4;

    Marker(QelObject* sdkObject, Viewport* viewport);
    ~Marker() override;

    bool Evaluate(const QelTime& time) override { return true; }
    bool Draw() override { return true; }
    bool IsOverlay() const override { return true; }

    QelMarker* GetMarker() const;
    int GetType() const { return type; }
    // The figure markers of the type share; null when none is made.
    static const LineFigure* GetFigure(int type);

protected:
    int type = 0;
    bool holdsFigure = false;
};

class MarkerDX11 : public Marker {
public:
    MarkerDX11(QelObject* sdkObject, Viewport* viewport);
    bool Draw() override;

private:
    Platform::Gfx::DeviceContext* context = nullptr;
};

} // namespace Tessarin
