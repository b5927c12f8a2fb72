#pragma once
// Double points of a plane similarity with one blunder, for the tests of the
// outlier statistics in the windows and on the command line.

namespace prisk::testing {

// Ten double points of a similarity (0.001 rad, 1.00002, (-4790, 4810)) with
// up to a centimetre of noise; A7 is 0.25 m off in north, A10 a check point.
inline constexpr const char* kPlaneBlunderPoints =
    "A1 4800000.000 1500000.000 4793803.574 1509639.342 1\r\n"
    "A2 4805000.000 1500000.000 4798803.666 1509644.350 1\r\n"
    "A3 4800000.000 1506000.000 4793797.571 1515639.464 1\r\n"
    "A4 4806000.000 1507000.000 4799796.681 1516645.481 1\r\n"
    "A5 4803000.500 1503000.250 4796801.131 1512642.654 1\r\n"
    "A6 4802000.000 1501000.000 4795802.613 1510641.364 1\r\n"
    "A7 4804000.000 1505000.000 4797798.900 1514643.442 1\r\n"
    "A8 4801000.000 1507500.000 4794796.093 1517140.488 1\r\n"
    "A9 4806500.000 1502500.000 4800301.204 1512145.891 1\r\n"
    "A10 4801500.000 1504500.000 4795299.099 1514140.933 0\r\n";

}  // namespace prisk::testing
