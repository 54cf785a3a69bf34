// Second-zone solutions: the exact inverses of ConcFirstOrder / ConcZeroOrder with respect to the
// source concentration. Given the concentration C at a point they return the source
// concentration that puts C there (not clamped). Same argument layout as the point solutions,
// with C in place of C0.
#pragma once

namespace kestrava {

double Zone2ConcFirstOrder(float v, float vp, float ax, float ay, float az, float t, float lambda,
                           double x, float y, float z, float Ys, float Zs, double C, float Ks);

double Zone2ConcZeroOrder(float v, float vp, float ax, float ay, float az, float t, float gamma,
                          double x, float y, float z, float Ys, float Zs, double C, float Ks);

}  // namespace kestrava
