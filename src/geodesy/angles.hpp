#pragma once
// Packed sexagesimal angles: one decimal number gg.ppssdddd (degrees, two digits
// of minutes, two of seconds, then decimals of a second). 44.3012345 is
// 44° 30' 12.345". The sign belongs to the whole angle: -12.30 is -(12° 30').
// All computation works in decimal degrees; these conversions are pure.

namespace prisk {

// Packed gg.ppssdddd -> decimal degrees. A guard of 1e-11 is added to |v| so
// that a packed 44.30 held as 44.29999... still splits into 30 minutes.
// No validation: minutes or seconds of 60 or more are converted as they stand.
double SexagesimalToDecimal(double packed);

// Decimal degrees -> packed gg.ppssdddd. Seconds are not rounded; seconds of
// 59.99995 or more carry into the minutes (and 60 minutes into the degrees) so
// that a value printed with four decimals of a second never shows 60.0000.
double DecimalToSexagesimal(double degrees);

// Decimal degrees -> packed gg.pp rounded to whole minutes (more than 30
// seconds rounds up; exactly 30 rounds down).
double DecimalToDegreesMinutes(double degrees);

}  // namespace prisk
