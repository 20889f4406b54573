// The draw object of a null: a three-axis cross of unit arms (red x, green y, blue z), drawn in the
// overlay pass in its node's space, where the attribute's size scales it.
#pragma once

#include "viewer/Drawable.h"

class QelNull;

namespace Platform::Gfx {
class Device;
class DeviceContext;
} // namespace Platform::Gfx

namespace Tessarin {

class LineFigure;

class Null : public Drawable {
public:
    Null(QelObject* sdkObject, Viewport* viewport);
    ~Null() override;

    bool Evaluate(const QelTime& time) override { return true; }
    bool Draw() override { return true; }
    bool IsOverlay() const override { return true; }

    QelNull* GetNull() const;
    // The figure all nulls share; null when none is made.
    static const LineFigure* GetFigure();

protected:
    bool holdsFigure = false;
};

class NullDX11 : public Null {
public:
    NullDX11(QelObject* sdkObject, Viewport* viewport);
    bool Draw() override;

private:
    Platform::Gfx::DeviceContext* context = nullptr;
};

} // namespace Tessarin
