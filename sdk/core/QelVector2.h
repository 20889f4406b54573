// Two doubles x, y: UV coordinates and other 2D values. A plain value, (0, 0) by default.
#pragma once

struct QelVector2 {
    double x = 0.0;
    double y = 0.0;

    constexpr QelVector2() = default;
    constexpr QelVector2(double vx, double vy) : x(vx), y(vy) {}

    void Set(double vx, double vy)
    {
        x = vx;
        y = vy;
    }
};
