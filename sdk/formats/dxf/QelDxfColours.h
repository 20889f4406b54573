// QelDxfColours: the drawing colour numbers of DXF files and their RGB colours. The reader gives
// each colour number 1..255 its palette colour (0 and numbers outside the palette are black); the
// writer finds the number nearest a material's colour by hue band, brightness and saturation.
#pragma once

struct QelDxfRgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

namespace QelDxfColours {

QelDxfRgb Palette(int number);
// Components are read as 0 when negative or not a number.
int ColourIndex(double r, double g, double b);

} // namespace QelDxfColours
