#pragma once
// Sine, cosine and arc tangent written with + - * / only, so that the native
// build and the engine (whose libm differs) produce the same bits. Accurate to
// about one ulp for the angles geometry uses (|x| up to ~1e6).
namespace trig {

double sin(double x);
double cos(double x);
double atan(double x);
double atan2(double y, double x);

inline constexpr double pi = 3.141592653589793;

}  // namespace trig
