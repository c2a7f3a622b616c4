// Unit factors for the host's raw values, one name each. Most are the
// rounded decimals the displays have always multiplied by (their pictures
// depend on the exact double); the asserts tie each to what it comes from.
#pragma once

namespace host {

inline constexpr double PI = 3.14159265358979323846;

// Metres to nautical miles (1852 metres), rounded to ten places.
inline constexpr double NM_PER_METRE = 0.0005399568;
static_assert(NM_PER_METRE - 1.0 / 1852 < 1e-10 && 1.0 / 1852 - NM_PER_METRE < 1e-10);

// Metres to feet (1 / 0.3048), rounded to five places.
inline constexpr double FT_PER_METRE = 3.28083;
static_assert(1 / 0.3048 - FT_PER_METRE < 1e-5 && 1 / 0.3048 - FT_PER_METRE > 0);

// Feet to metres, exact by definition.
inline constexpr double METRES_PER_FT = 0.3048;

// Knots to metres per second: a nautical mile (1852 metres) an hour.
inline constexpr double MPS_PER_KNOT = 1852.0 / 3600;

// Inches of mercury to hectopascals, rounded to four places.
inline constexpr double HPA_PER_INHG = 33.8639;
static_assert(HPA_PER_INHG - 33.86389 < 1e-4 && HPA_PER_INHG - 33.86389 > 0);

// Metres per second to knots (3600 / 1852), rounded to six places.
inline constexpr double KNOTS_PER_MPS = 1.943844;
static_assert(3600.0 / 1852 - KNOTS_PER_MPS < 1e-6 && 3600.0 / 1852 - KNOTS_PER_MPS > 0);

// Degrees to radians (pi / 180), rounded to eight places.
inline constexpr double RAD_PER_DEG = 0.01745329;
static_assert(PI / 180 - RAD_PER_DEG < 1e-8 && PI / 180 - RAD_PER_DEG > 0);
// ...and to full precision, as the stand-in's GPS record holds it.
inline constexpr double RAD_PER_DEG_EXACT = PI / 180;
static_assert(RAD_PER_DEG_EXACT == 0.017453292519943295);

// Radians to degrees (180 / pi), rounded to six figures, as most readers use it...
inline constexpr double DEG_PER_RAD = 57.2958;
// ...and to full precision, as the status page's trim readouts use it.
inline constexpr double DEG_PER_RAD_EXACT = 180 / PI;
static_assert(DEG_PER_RAD - DEG_PER_RAD_EXACT < 1e-4 && DEG_PER_RAD_EXACT - DEG_PER_RAD < 1e-4);
static_assert(DEG_PER_RAD_EXACT == 57.29577951308232);

// The Mach number arrives as Mach x 20480.
inline constexpr double MACH_PER_RAW = 1.0 / 20480;
static_assert(MACH_PER_RAW == 0.000048828125);

// The maximum operating speed arrives as knots x 128.
inline constexpr double KT_PER_VMO_RAW = 1.0 / 128;
static_assert(KT_PER_VMO_RAW == 0.0078125);

}  // namespace host
