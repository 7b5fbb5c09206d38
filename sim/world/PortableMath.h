// Sine, cosine and arc tangent computed by this code alone, from IEEE
// additions, multiplications and divisions, so that every build of the
// simulator (glibc's, and MinGW's on the Windows runtime) gets the same bits
// for the same argument. Within about one unit in the last place of the true
// value, for any finite argument: the reduction by quarter turns is exact.
#pragma once

namespace sim {

double PortableSin(double radians);
double PortableCos(double radians);
double PortableAtan2(double y, double x);

struct CosSin {
  double cos;
  double sin;
};
// Exact at quarter turns, so that a view along an axis stays on it. Whole and
// quarter turns come off in degrees, exactly, so that an angle of any size
// turns by what it holds past its last quarter turn.
CosSin PortableCosSinDegrees(double degrees);

}  // namespace sim
