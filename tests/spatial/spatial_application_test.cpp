// Application of spatial parameters: the forward model against the
// estimation it comes from, the results file, and whole runs of both windows'
// procedures (checks, reading, capacity, nothing written after a failure).

#include "spatial/spatial_application.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "spatial/spatial_runs.hpp"
#include "spatial_test_support.hpp"

namespace prisk {
namespace {

using test::kArcSecond;
using test::kPi;

// Returns n spaces, so the expected report lines below spell out their fixed-width padding as
// counts: B(14) stands for fourteen blanks before a value.
std::string B(int n) { return std::string(n, ' '); }

// Checks the line count, then compares only up to the shorter of the two vectors. A missing or
// extra line therefore fails on the count without indexing past either vector, and each mismatch
// names its 1-based line.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
    EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

// Joins every recorded message's text, each in brackets on its own line, so a failed message-count
// assertion shows what the sink actually received.
std::string Dump(const RecordingSink& sink) {
  std::string s;
  for (const Message& m : sink.messages) s += "[" + m.Text() + "]\n";
  return s;
}

// Used to show that a failed run left neither a results file nor a report behind.
bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Departure and arrival points of a text data file of the estimation.
std::string EstimationFile(const std::vector<spatial::DoublePoint>& points, char sep) {
  // Both heading lines start with a quote or a slash. The faulty-lines test shows that such lines
  // are skipped without an error, and that they still count toward the physical line numbers.
  // Every line ends in CR LF.
  std::string text = "' double points\r\n/ id lat lon h lat' lon' h' code\r\n";
  for (const spatial::DoublePoint& p : points) {
    text += p.id;
    // The six coordinates go out in the case's decimal separator with two spaces before each, and
    // the code follows after a tab. The reader must therefore take mixed blanks and tabs as field
    // separators.
    for (double v : {p.lat, p.lon, p.h, p.latArr, p.lonArr, p.hArr})
      text += "  " + GeneralNumberText(v, sep);
    text += "\t" + std::to_string(p.code) + "\r\n";
  }
  return text;
}

// One estimate-then-apply scenario: the parameter count n, the indices of the departure and
// arrival ellipsoids, and the decimal separator used to write the data file and the outputs.
struct ChainCase {
  const char* name;
  int n;
  int departure;
  int arrival;
  char sep;
};

// Parameterised over ChainCase, so each instantiation runs the full estimation, parameter-file
// read and application chain once.
class EstimateThenApply : public ::testing::TestWithParam<ChainCase> {};

// The parameter file written by an estimation, applied to the departure
// points, reproduces their arrival coordinates up to the residuals of the
// report (the residual is arrival minus computed).
TEST_P(EstimateThenApply, ReproducesTheArrivalCoordinatesUpToTheResiduals) {
  const ChainCase& c = GetParam();
  test::ScratchDir dir(c.name);
  const Ellipsoid dep = test::Named(c.departure);
  const Ellipsoid arr = test::Named(c.arrival);
  // These are the parameters that generate the arrival coordinates. Rotations are given as arc
  // seconds times kArcSecond, and the scale as a plain ratio (-3.3e-6, that is -3.3 ppm).
  ParameterVector truth{};
  truth[kTx] = 61.2;
  truth[kTy] = -23.75;
  truth[kTz] = 44.1;
  truth[kRx] = -1.4 * kArcSecond;
  truth[kRy] = 0.9 * kArcSecond;
  truth[kRz] = 2.6 * kArcSecond;
  truth[kS] = -3.3e-6;
  // Indices kRx through kS that the chosen variant does not estimate are zeroed. The synthetic
  // data then fit the estimated model exactly, and the residuals are not loaded with a rotation or
  // scale the model cannot represent.
  for (int p = kRx; p <= kS; ++p)
    if (!SpatialVariantByCount(c.n).Estimates(p)) truth[p] = 0;
  auto points = test::SimilarityDoublePoints(test::ItalyPoints(), dep, arr, truth, 3);
  // Codes set how many equations a point gives. The faulty-lines test shows codes 3, 0, 2, 1 and 3
  // adding up to 9 constraints. Varying them here exercises partial points in the same adjustment.
  points[1].code = 1;
  points[2].code = 2;
  // Code 0 gives the point no equation. Its 0.8 m height error therefore cannot pull the estimate,
  // and it appears whole in that point's up residual.
  points[5].code = 0;
  points[5].hArr += 0.8;  // a check point off by 0.8 m in height
  test::WriteBytes(dir.File("doppi.txt"), EstimationFile(points, c.sep));

  SpatialEstimationRequest request;
  request.dataPath = dir.File("doppi.txt");
  request.reportPath = dir.File("report.txt");
  request.parameterPath = dir.File("parametri.txt");
  request.kind = FileKind::Ascii;
  request.n = c.n;
  request.departure = dep;
  request.arrival = arr;
  request.decimalSeparator = c.sep;
  RecordingSink sink;
  SpatialEstimationResult result;
  ASSERT_TRUE(RunSpatialEstimation(request, sink, result));
  // No message at all is expected: no line is faulty and the system is overdetermined. An
  // isodetermined run would add a notice before the summary.
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(SpatialEstimationSummary(result).lines[0], "PROCEDURA TERMINATA CON SUCCESSO");
  // Every read point, including the code-0 check point, stays in result.points in file order. This
  // is why the index k addresses the same point in points and in residuals.
  ASSERT_EQ(result.points.size(), points.size());

  // The file is read back with the separator opposite to the one the estimation was given. For
  // both '.' and ',' cases the parameter file must still load, and with the same count.
  const auto set = ReadSpatialParameterFile(FileKind::Ascii, request.parameterPath, c.sep == ',' ? '.' : ',', sink);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->n, c.n);
  for (std::size_t k = 0; k < points.size(); ++k) {
    SpatialPoint p{points[k].id, points[k].lat, points[k].lon, points[k].h};
    // Only departure coordinates are given; applying the parameters fills the point's arrival
    // latitude, longitude and height.
    ASSERT_TRUE(ApplySpatialParameters(*set, p));
    // Latitude is converted from sexagesimal to decimal degrees and then to radians, for the radii
    // of curvature at the departure point on the departure ellipsoid.
    const double lat = SexagesimalToDecimal(p.lat) * kPi / 180;
    const Radii r = RadiiOfCurvature(dep, lat);
    // An angle difference times a radius gives metres. Latitude uses the meridian radius M plus
    // the height; longitude uses (N plus the height) times cos(lat), the radius of the parallel.
    // Each difference is arrival minus computed, the report's sign, and the 1e-5 m tolerance is a
    // hundredth of a millimetre.
    const double north =
        (SexagesimalToDecimal(points[k].latArr) - SexagesimalToDecimal(p.latArr)) * kPi / 180 * (r.M + p.h);
    const double east = (SexagesimalToDecimal(points[k].lonArr) - SexagesimalToDecimal(p.lonArr)) * kPi / 180 *
                        (r.N + p.h) * std::cos(lat);
    const double up = points[k].hArr - p.hArr;
    const SpatialResiduals& v = result.estimate.residuals[k];
    EXPECT_NEAR(north, v.north, 1e-5) << k;
    EXPECT_NEAR(east, v.east, 1e-5) << k;
    EXPECT_NEAR(up, v.up, 1e-5) << k;
  }
  // The check point's up residual carries the full 0.8 m offset, within 1 cm, because it took no
  // part in the estimate.
  EXPECT_NEAR(result.estimate.residuals[5].up, 0.8, 0.01);
  // And the report lists those residuals, to the millimetre.
  const auto report = test::ReadCrLfLines(request.reportPath);
  // The report has heading lines before the residual table, so it must be longer than the point
  // list.
  ASSERT_GT(report.size(), points.size());
  const std::string& last = report.back();
  const SpatialResiduals& v = result.estimate.residuals.back();
  // The last report line is the last point's residual row. Its id is padded to 8 characters. Each
  // component is formatted to the millimetre in the run's separator, with a space before and two
  // after, right-aligned in 12. The code comes last, right-aligned in 4; it is 3 for this
  // untouched point.
  EXPECT_EQ(last, PadRight(points.back().id, 8) + PadLeft(" " + FormatMask(v.north, "#####0.000", c.sep) + "  ", 12) +
                      PadLeft(" " + FormatMask(v.east, "#####0.000", c.sep) + "  ", 12) +
                      PadLeft(" " + FormatMask(v.up, "#####0.000", c.sep) + "  ", 12) + "   3");
}

// The cases cover 7, 5 and 4 parameters, an estimate on a single ellipsoid and three between
// different ellipsoids, and both decimal separators.
INSTANTIATE_TEST_SUITE_P(SpatialApplication, EstimateThenApply,
                         ::testing::Values(ChainCase{"SevenSameEllipsoid", 7, kGrs80Index, kGrs80Index, '.'},
                                           ChainCase{"SevenGrs80ToHayford", 7, kGrs80Index, kHayfordIndex, ','},
                                           ChainCase{"FiveBesselToWgs84", 5, kBesselIndex, kWgs84Index, ','},
                                           ChainCase{"FourHayfordToGrs80", 4, kHayfordIndex, kGrs80Index, '.'}),
                         [](const auto& info) { return std::string(info.param.name); });

// With only three translations on one ellipsoid, the height changes by the translation projected
// on the local vertical (cos f cos l, cos f sin l, sin f). For example, at latitude 0 and
// longitude 12: 0.9781 × -104.1 + 0.2079 × -49.1 ≈ -112.03 m.
TEST(SpatialApplication, ThreeTranslationsOnOneEllipsoidRaiseByTheirUpComponent) {
  SpatialParameterSet set;
  set.departure = set.arrival = test::Named(kHayfordIndex);
  set.n = 3;
  set.parameters[kTx] = -104.1;
  set.parameters[kTy] = -49.1;
  set.parameters[kTz] = -9.9;
  // The cases include the equator, the southern and western hemispheres, and non-zero heights, so
  // each sign of every term of the projection is exercised.
  const struct {
    double latDeg, lonDeg, h;
  } cases[] = {{45.5, 9.2, 120}, {0, 12, 0}, {-33.9, -70.6, 500}, {38.1, 15.6, 0}};
  for (const auto& c : cases) {
    // SpatialPoint holds sexagesimal latitude and longitude, so the decimal test degrees are
    // converted on the way in. The expected value uses the decimal degrees directly.
    SpatialPoint p{"X", DecimalToSexagesimal(c.latDeg), DecimalToSexagesimal(c.lonDeg), c.h};
    ASSERT_TRUE(ApplySpatialParameters(set, p));
    const double f = c.latDeg * kPi / 180, l = c.lonDeg * kPi / 180;
    const double expected = std::cos(f) * std::cos(l) * -104.1 + std::cos(f) * std::sin(l) * -49.1 + std::sin(f) * -9.9;
    EXPECT_NEAR(p.hArr - p.h, expected, 1e-9) << c.latDeg;
  }
}

// At latitude ±90 the point is on the ellipsoid's axis, where no longitude difference can be
// computed, and ApplySpatialParameters returns false. The value 90 reads the same in sexagesimal
// and in decimal degrees.
TEST(SpatialApplication, APointAtAPoleIsRefused) {
  SpatialParameterSet set;
  set.departure = set.arrival = test::Named(kGrs80Index);
  set.n = 3;
  set.parameters[kTx] = 1;
  for (double lat : {90.0, -90.0}) {
    SpatialPoint p{"POLO", lat, 12, 0};
    EXPECT_FALSE(ApplySpatialParameters(set, p)) << lat;
  }
}

// --- results file ----------------------------------------------------------------

struct ResultsFixture {
  SpatialParameterSet set;
  // The second id has 9 characters, one more than the 8-character column. The expected rows show
  // that it pushes the rest of its row one place right instead of being cut.
  std::vector<SpatialPoint> points = {
      {"P1", 45.30123456, 9.12345678, 123.456, 45.30120001, 9.1234, 170.0015},
      {"LUNGO_ID1", 41.05, 12.5, -5.5, 41.0500001, 12.4999999, -3.25},
  };
  SpatialResultsInput input;
  // The departure is GRS80 and the arrival Hayford. countText echoes n for the heading line. The
  // parameters are listed in index order, Tx through S.
  ResultsFixture(int n, char sep) {
    set.departure = test::Named(kGrs80Index);
    set.arrival = test::Named(kHayfordIndex);
    set.n = n;
    set.countText = std::to_string(n);
    set.parameters = {-87.12345, 12.5, -1.0005, 1.2345 * kArcSecond, -2.5 * kArcSecond, 0.0123 * kArcSecond, 4.6e-6};
    // input refers to the fixture's own set and points. Changing set.parameters after
    // construction, as the workbook test does, is therefore seen by the writer.
    input = {"par", "dati", "ris", &set, &points, sep};
  }
  // SpatialResultsLines hands each line to the callback; this collects them in order for
  // comparison.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    SpatialResultsLines(input, [&](const std::string& l) { lines.push_back(l); });
    return lines;
  }
};

// In the plain-text file, translations are shown rounded to millimetres (-1.0005 becomes -1.001).
// Rotations are shown as sexagesimal seconds, and S is multiplied by 10⁶ to ppm (4.6e-6 becomes
// 4.6000). Coordinates have 8 decimals and heights 3, so 170.0015 becomes 170.002.
TEST(SpatialResultsFile, PlainTextLayoutLineByLine) {
  ResultsFixture f(7, '.');
  ExpectLines(f.Lines(), {
                             "APPLICAZIONE DEI PARAMETRI SPAZIALI",
                             "  ",
                             "File parametri:          par",
                             "File dati:               dati",
                             "File risultati:          ris",
                             "  ",
                             "Numero dei parametri:         7",
                             "Tx=      " + B(14) + "-87.123 m",
                             "Ty=      " + B(15) + "12.500 m",
                             "Tz=      " + B(15) + "-1.001 m",
                             "Rx=       " + B(7) + "0\xB0 00' 01.2345''",
                             "Ry=       " + B(6) + "-0\xB0 00' 02.5000''",
                             "Rz=       " + B(7) + "0\xB0 00' 00.0123''",
                             "S=         " + B(14) + "4.6000 ppm",
                             B(50) + "a" + B(12) + "1/f ",
                             "Ellissoide di partenza: GRS80" + B(15) + "  6378137.000  298.257222101",
                             "Ellissoide d'arrivo:    Hayford" + B(13) + "  6378388.000  297.000000000",
                             "  ",
                             "  ",
                             " Punto   Lat. part.   Lon. part. H part.   Lat.  arr.   Lon. arr.  H  arr. ",
                             "P1       45.30123456  9.12345678 123.456   45.30120001  9.12340000 170.002  ",
                             "LUNGO_ID1 41.05000000 12.50000000 -5.500    41.05000010 12.49999990 -3.250   ",
                         });
}

// After the count line at index 6, the three translation lines occupy indices 7 to 9, so the lines
// that depend on the count start at index 10. The label of S widens with the count: "S=" plus 7
// blanks for 4 parameters, 8 for 5 and 9 for 7.
TEST(SpatialResultsFile, TheScaleLineFollowsTheCount) {
  const struct {
    int n;
    std::vector<std::string> parameterLines;
  } cases[] = {
      {3, {}},
      {4, {"S=       " + B(14) + "4.6000 ppm"}},
      {5, {"Rz=       " + B(7) + "0\xB0 00' 00.0123''", "S=        " + B(14) + "4.6000 ppm"}},
      {6, {"Rx=       " + B(7) + "0\xB0 00' 01.2345''", "Ry=       " + B(6) + "-0\xB0 00' 02.5000''",
           "Rz=       " + B(7) + "0\xB0 00' 00.0123''"}},
  };
  for (const auto& c : cases) {
    ResultsFixture f(c.n, '.');
    const auto lines = f.Lines();
    // The size check makes sure that every index read below exists, including the heading line
    // that follows the parameter lines.
    ASSERT_GT(lines.size(), 10 + c.parameterLines.size());
    EXPECT_EQ(lines[6], "Numero dei parametri:         " + std::to_string(c.n));
    for (std::size_t i = 0; i < c.parameterLines.size(); ++i) EXPECT_EQ(lines[10 + i], c.parameterLines[i]) << c.n;
    // The semi-axis and inverse-flattening heading comes straight after the last parameter line
    // for every count. For n = 3 it sits at index 10, right after Tz.
    EXPECT_EQ(lines[10 + c.parameterLines.size()], B(50) + "a" + B(12) + "1/f ") << c.n;
  }
}

// With '.', parameter cells hold bare labels ("Tx") and numbers; S is stored converted to ppm,
// 4.6. The rows read here are fixed: 6 for Tx, 9 for Rx, 12 for S, 13 for the ellipsoid heading,
// 14 and 15 for the ellipsoids, 17 for the point heading, and 18 on for the points.
TEST(SpatialResultsWorkbook, ParameterCellsFollowTheDecimalSeparator) {
  ResultsFixture point(7, '.');
  point.set.parameters[kTx] = 12.3456789;
  test::CellBook pb;
  WriteSpatialResultsWorkbook(point.input, pb);
  EXPECT_EQ(pb.Text(6, 1), "Tx");
  EXPECT_EQ(pb.Number(6, 2), 12.3456789);
  EXPECT_EQ(pb.Text(9, 1), "Rx");
  EXPECT_EQ(pb.Text(9, 2), "0\u00B0 00' 01.2345''");
  EXPECT_EQ(pb.Text(12, 1), "S");
  EXPECT_NEAR(pb.Number(12, 2), 4.6, 1e-12);
  EXPECT_EQ(pb.Text(12, 3), "ppm");
  EXPECT_EQ(pb.Text(13, 4), "a");
  EXPECT_EQ(pb.Text(14, 2), "GRS80");
  EXPECT_EQ(pb.Number(15, 5), 297);
  EXPECT_EQ(pb.Text(17, 7), "Quota arrivo");
  EXPECT_EQ(pb.Text(18, 1), "P1");
  EXPECT_EQ(pb.Number(19, 7), -3.25);

  // With ',', labels gain "=" and values become text cut, not rounded, to their decimals. For
  // example, 12.3456789 gives "12.345", -1.0005 gives "-1.000" and 4.56789 ppm gives "4.5678".
  // Only the rotation seconds take the comma.
  ResultsFixture comma(7, ',');
  comma.set.parameters[kTx] = 12.3456789;
  comma.set.parameters[kS] = 4.56789e-6;
  test::CellBook cb;
  WriteSpatialResultsWorkbook(comma.input, cb);
  EXPECT_EQ(cb.Text(6, 1), "Tx=");
  EXPECT_EQ(cb.Text(6, 2), "12.345");
  EXPECT_EQ(cb.Text(7, 2), "12.5");
  EXPECT_EQ(cb.Text(8, 2), "-1.000");  // -1.0005 cut
  EXPECT_EQ(cb.Text(9, 2), "0\u00B0 00' 01,2345''");
  EXPECT_EQ(cb.Text(12, 1), "S=");
  EXPECT_EQ(cb.Text(12, 2), "4.5678");
}

// --- whole runs ------------------------------------------------------------------

const char kParameterFile[] =
    "Partenza:     GRS80\r\n 6378137 \r\n 0,00335281068118232 \r\nArrivo:       Hayford\r\n 6378388 \r\n"
    " 0,00336700336700337 \r\nParametri:    3\r\nTx=    -104,1\r\nTy=    -49,1\r\nTz=    -9,9\r\n";

// The rig writes the fixed parameter file (three translations from GRS80 to Hayford, with comma
// decimals) and the given data into a scratch directory. It then loads the parameters with ',', as
// the window does before a run. Tests change request or loaded and then call Run.
struct ApplicationRig {
  test::ScratchDir dir;
  SpatialApplicationRequest request;
  std::optional<SpatialParameterSet> loaded;
  RecordingSink sink;
  explicit ApplicationRig(const std::string& name, const std::string& data) : dir(name) {
    test::WriteBytes(dir.File("par.txt"), kParameterFile);
    test::WriteBytes(dir.File("dati.txt"), data);
    request.parameterPath = dir.File("par.txt");
    request.dataPath = dir.File("dati.txt");
    request.resultsPath = dir.File("ris.txt");
    request.kind = FileKind::Ascii;
    request.decimalSeparator = ',';
    // This read reports through the same sink that the run uses. Tests that count a run's messages
    // therefore clear the sink first when this read could have spoken.
    loaded = ReadSpatialParameterFile(FileKind::Ascii, request.parameterPath, ',', sink);
  }
  // The loaded set is passed as an optional. When it is empty, the run refuses with its
  // parameter-file message instead of reading data.
  bool Run(std::vector<SpatialPoint>& points) { return RunSpatialApplication(request, loaded, sink, points); }
};

TEST(SpatialApplicationRun, WritesTheResultsAndSummarises) {
  ApplicationRig rig("run", "' punti\r\nA 45.3012 9.1133 120\r\n\r\nB  41,5402\t12,2946 35 ignorato\r\nC 38.07\r\n");
  ASSERT_TRUE(rig.loaded.has_value());
  long lastProgress = 0;
  // The progress total is the number of points read, 2, not the number of lines. The last call
  // reports all 2 done.
  rig.request.progress = [&](long done, long total) {
    EXPECT_EQ(total, 2);
    lastProgress = done;
  };
  std::vector<SpatialPoint> points;
  ASSERT_TRUE(rig.Run(points));
  ASSERT_EQ(rig.sink.messages.size(), 2u);
  EXPECT_EQ(rig.sink.messages[0].lines, (std::vector<std::string>{"ERRORE NELLA LETTURA DELLE COORDINATE",
                                                                   "ALLA RIGA:     5    DEL FILE DI INPUT"}));
  EXPECT_EQ(rig.sink.messages[1].lines,
            (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  3  PARAMETRI", "A:   2  PUNTI"}));
  EXPECT_EQ(lastProgress, 2);
  const auto lines = test::ReadCrLfLines(rig.request.resultsPath);
  // The results file has 16 fixed lines for a 3-parameter set, since no rotation or scale line is
  // written, plus one row for each of the 2 points.
  ASSERT_EQ(lines.size(), 16u + 2u);
  EXPECT_EQ(lines[2], "File parametri:          par");
  EXPECT_EQ(lines.back().substr(0, 32), "B        41,54020000 12,29460000");
}

struct FailedRunCase {
  const char* name;
  std::string data;
  std::vector<std::string> lastMessage;
  MessageIcon icon;
};

class FailedApplicationRun : public ::testing::TestWithParam<FailedRunCase> {};

// Each case feeds data that fails after the checks pass. The run must return false, end with the
// case's message and icon, and create no results file.
TEST_P(FailedApplicationRun, EndsWithItsMessageAndWritesNothing) {
  const FailedRunCase& c = GetParam();
  ApplicationRig rig(c.name, c.data);
  std::vector<SpatialPoint> points;
  EXPECT_FALSE(rig.Run(points));
  ASSERT_FALSE(rig.sink.messages.empty());
  EXPECT_EQ(rig.sink.messages.back().lines, c.lastMessage);
  EXPECT_EQ(rig.sink.messages.back().icon, c.icon);
  EXPECT_FALSE(Exists(rig.request.resultsPath));
  // The scratch directory must hold exactly par.txt and dati.txt. Any partial or temporary output
  // left beside them would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(rig.request.resultsPath).parent_path()),
                          std::filesystem::directory_iterator{}),
            2);  // only the two input files: no temporary left behind
}

// The cases: comments only give no point. A pole point after a valid one makes the whole run write
// nothing. A height of 1E400 overflows a double and is reported as invalid coordinates naming the
// point.
INSTANTIATE_TEST_SUITE_P(
    SpatialApplicationRun, FailedApplicationRun,
    ::testing::Values(
        FailedRunCase{"OnlyComments", "' nothing\r\n/ here\r\n", {"ERRORE NELLA LETTURA DELLE COORDINATE"},
                      MessageIcon::Error},
        FailedRunCase{"PointAtThePole", "A 45 9 0\r\nNORD 90 0 0\r\n",
                      {"IL PUNTO NORD SI TROVA SULL'ASSE DELL'ELLISSOIDE (POLO):",
                       "LA DIFFERENZA DI LONGITUDINE NON E' CALCOLABILE.", "NESSUN FILE E' STATO SCRITTO"},
                      MessageIcon::Warning},
        FailedRunCase{"HeightBeyondADouble", "A 45 9 0\r\nALTO 45 9 1E400\r\n",
                      {"COORDINATE NON VALIDE NEL PUNTO ALTO", "VERIFICARE LA CORRETTEZZA DEI DATI"},
                      MessageIcon::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

// A data file saved as UTF-16 (the shipped example, as an editor saves it
// as "Unicode"), or with a NUL byte in its last line: refused before any
// point is read, with one message and no faulty-line message, and nothing
// written.
TEST(SpatialApplicationRun, ADataFileWithNulBytesIsRefusedUpFront) {
  const std::string example =
      test::ReadBytes(std::string(PRISK_SOURCE_DIR) + "/data/examples/esempio_applicazione_spaziale.txt");
  ASSERT_FALSE(example.empty());
  // After the two-byte order mark, a NUL follows every byte of the example. This turns its ASCII
  // text into little-endian UTF-16, as an editor's "Unicode" save would.
  std::string utf16 = "\xFF\xFE";
  for (char c : example) utf16 += std::string{c, '\0'};
  // Only the appended last line holds a NUL, after all the valid example lines. Exactly one
  // message is still expected, so the check must run before any point is read.
  const std::string nulInLastLine = example + "Z99 45.1 9.2 100" + std::string(1, '\0') + "\r\n";
  for (const std::string& data : {utf16, nulInLastLine}) {
    ApplicationRig rig("nul", data);
    ASSERT_TRUE(rig.loaded.has_value());
    std::vector<SpatialPoint> points;
    EXPECT_FALSE(rig.Run(points));
    ASSERT_EQ(rig.sink.messages.size(), 1u) << Dump(rig.sink);
    EXPECT_EQ(rig.sink.messages[0].lines, NulCharacterMessage(rig.request.dataPath).lines);
    EXPECT_FALSE(Exists(rig.request.resultsPath));
    // File("") yields the scratch directory itself. Its two entries are the parameter and data
    // files, so nothing else was created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.dir.File("")), std::filesystem::directory_iterator{}),
              2);
  }
}

// Each case starts from a valid rig and breaks one choice. Each must give exactly one warning with
// its own text. "./dati.txt" shows that the paths are compared as the same file even when spelled
// differently.
TEST(SpatialApplicationRun, ChecksTheChoicesInOrder) {
  struct Case {
    const char* name;
    std::function<void(ApplicationRig&)> change;
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {"NoParameterPath", [](ApplicationRig& r) { r.request.parameterPath.clear(); },
       {"NON E' STATO INDICATO  ", "IL FILE  DEI PARAMETRI"}},
      {"ParametersNotLoaded", [](ApplicationRig& r) { r.loaded.reset(); }, {"ERRORE NEL FILE DEI PARAMETRI"}},
      {"NoDataPath", [](ApplicationRig& r) { r.request.dataPath.clear(); },
       {"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}},
      {"NoResultsPath", [](ApplicationRig& r) { r.request.resultsPath.clear(); },
       {"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"}},
      {"ResultsIsData", [](ApplicationRig& r) { r.request.resultsPath = r.dir.File("./dati.txt"); },
       {"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"}},
      {"ParametersIsResults", [](ApplicationRig& r) { r.request.resultsPath = r.request.parameterPath; },
       {"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "}},
      {"ParametersIsData", [](ApplicationRig& r) { r.request.dataPath = r.request.parameterPath; },
       {"IL FILE DEI DATI HA  ", "LO STESSO DEL FILE PARAMETRI  "}},
  };
  for (const Case& c : cases) {
    ApplicationRig rig(c.name, "A 45 9 0\r\n");
    // The messages from the parameter read in the constructor are cleared, so only the run's own
    // message is counted.
    rig.sink.messages.clear();
    c.change(rig);
    std::vector<SpatialPoint> points;
    EXPECT_FALSE(rig.Run(points)) << c.name;
    ASSERT_EQ(rig.sink.messages.size(), 1u) << c.name;
    EXPECT_EQ(rig.sink.messages[0].lines, c.message) << c.name;
    EXPECT_EQ(rig.sink.messages[0].icon, MessageIcon::Warning) << c.name;
  }
}

TEST(SpatialApplicationRun, MorePointsThanTheWindowHoldsWritesNothing) {
  std::string data;
  // Indices 0 to 50000 write 50001 points, one more than the window accepts. The refusal message
  // contains 50000 and no results file is written.
  for (int i = 0; i <= 50000; ++i) data += "P" + std::to_string(i) + " 45.1 9.2 100\r\n";
  ApplicationRig rig("capacity", data);
  std::vector<SpatialPoint> points;
  EXPECT_FALSE(rig.Run(points));
  ASSERT_FALSE(rig.sink.messages.empty());
  EXPECT_NE(rig.sink.messages.back().Text().find("50000"), std::string::npos) << rig.sink.messages.back().Text();
  EXPECT_FALSE(Exists(rig.request.resultsPath));
  // The command line takes them all.
  rig.request.capacity = kNoCapacity;
  rig.sink.messages.clear();
  EXPECT_TRUE(rig.Run(points));
  EXPECT_EQ(points.size(), 50001u);
}

// --- estimation runs -------------------------------------------------------------

struct EstimationRig {
  test::ScratchDir dir;
  SpatialEstimationRequest request;
  RecordingSink sink;
  SpatialEstimationResult result;
  // When data is empty, no data file is written. The test can then create a workbook at dataPath
  // itself. The defaults are 3 parameters and GRS80 on both sides, which the tests override as
  // needed.
  EstimationRig(const std::string& name, const std::string& data, FileKind kind = FileKind::Ascii) : dir(name) {
    const std::string ext = kind == FileKind::Ascii ? ".txt" : ".xlsx";
    if (!data.empty()) test::WriteBytes(dir.File("doppi" + ext), data);
    request.dataPath = dir.File("doppi" + ext);
    request.reportPath = dir.File("report" + ext);
    request.parameterPath = dir.File("parametri" + ext);
    request.kind = kind;
    request.n = 3;
    request.departure = test::Named(kGrs80Index);
    request.arrival = test::Named(kGrs80Index);
  }
  // As the window and the command line do: the summary after a run that wrote its files.
  bool Run() {
    // The summary is shown only when the run succeeded and wrote its files. A failed run leaves
    // just its own messages in the sink.
    if (!RunSpatialEstimation(request, sink, result)) return false;
    sink.Show(SpatialEstimationSummary(result));
    return true;
  }
  // True only when neither the report nor the parameter file exists, whichever output the run
  // would have written first.
  bool NothingWritten() const { return !Exists(request.reportPath) && !Exists(request.parameterPath); }
};

TEST(SpatialEstimationRun, FaultyLinesAreReportedWithTheirPhysicalLineNumbers) {
  EstimationRig rig("faulty",
                    "' heading\r\n"
                    "A 45.1 9.2 100 45.1 9.2 101 3\r\n"
                    "\r\n"
                    "B 44.1 10.2 100 44.1 10.2 101\r\n"       // line 4: six coordinates, no code: 0
                    "C 43.1 11.2 100 43.1 11.2 101 2.5\r\n"   // 2.5 rounds to 2
                    "D 42.1 12.2 100 42.1 12.2\t101 3.5 xx\r\n"  // 3.5 rounds to 4: refused
                    "/ comment\r\n"
                    "E 41.1 13.2 100 41.1\r\n"                // line 8: a coordinate missing
                    "F 40.1 14.2 100 40.1 14.2 101 -1\r\n"    // line 9: code -1
                    "G 39.1 15.2 100 39.1 15.2 101 1\r\n"
                    "H 38.1 16.2 100 38.1 16.2 101 3\r\n");
  EXPECT_TRUE(rig.Run());
  // The five kept points, A, B, C, G and H, have codes 3, 0, 2, 1 and 3. That gives 3+0+2+1+3 = 9
  // constraints. With 3 parameters, the redundancy is 9 − 3 = 6.
  const std::vector<std::vector<std::string>> expected = {
      {"ERRORE NELLA LETTURA DEI DATI", "ALLA RIGA:     6    DEL FILE DI INPUT"},
      {"ERRORE NELLA LETTURA DELLE COORDINATE", "ALLA RIGA:     8    DEL FILE DI INPUT"},
      {"ERRORE NELLA LETTURA DEI DATI", "ALLA RIGA:     9    DEL FILE DI INPUT"},
      {"PROCEDURA TERMINATA CON SUCCESSO", "CALCOLATI:   3  PARAMETRI", "UTILIZZANDO:   9  VINCOLI",
       "RELATIVI A :   5  PUNTI DOPPI", "RIDONDANZA:   6"},
  };
  ASSERT_EQ(rig.sink.messages.size(), expected.size()) << Dump(rig.sink);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rig.sink.messages[i].lines, expected[i]) << i;
  ASSERT_EQ(rig.result.points.size(), 5u);
  const int codes[] = {3, 0, 2, 1, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.result.points[i].code, codes[i]) << i;
  EXPECT_EQ(rig.result.points[1].id, "B");
  EXPECT_FALSE(rig.NothingWritten());
}

TEST(SpatialEstimationRun, TooFewEquationsWriteNothing) {
  // Two code-3 points give 6 equations, fewer than the 7 parameters asked for. The run stops with
  // one message and writes neither file.
  EstimationRig rig("few", "A 45.1 9.2 100 45.1 9.2 101 3\r\nB 44.1 10.2 100 44.1 10.2 101 3\r\n");
  rig.request.n = 7;
  EXPECT_FALSE(rig.Run());
  ASSERT_EQ(rig.sink.messages.size(), 1u);
  EXPECT_EQ(rig.sink.messages[0].lines[1], "PER STIMARE I  7 PARAMERI RICHIESTI");
  EXPECT_TRUE(rig.NothingWritten());
}

// Configurations that leave a parameter undetermined: the normal matrix is
// singular, exactly or up to rounding, and the run ends with the column's
// message and writes nothing, instead of a "solution" of rounding noise.
struct SingularCase {
  // One singular configuration: the parameter count, the data, and the first line of the expected
  // column message.
  const char* name;
  int n;
  std::string data;
  const char* firstLine;
};

// Three copies of one double point.
std::string SamePoint(int copies) {
  // copies identical double points, differing only in their ids P1, P2 and so on. The cases use 3
  // copies and 2000 copies.
  std::string data;
  for (int i = 1; i <= copies; ++i)
    data += "P" + std::to_string(i) + " 45.2815432 9.1102347 152.410 45.2812345 9.1057894 198.254 3\r\n";
  return data;
}

// Points on one vertical (one latitude and longitude, three heights): the
// rotation about that vertical is held by nothing.
const char kOneVertical[] =
    "A 45.2815432 9.1102347 152.410 45.2812345 9.1057894 198.254 3\r\n"
    "B 45.2815432 9.1102347 352.410 45.2812345 9.1057894 398.254 3\r\n"
    "C 45.2815432 9.1102347 952.410 45.2812345 9.1057894 998.254 3\r\n";

class SingularEstimation : public ::testing::TestWithParam<SingularCase> {};

// The departure is set to Hayford while the arrival stays GRS80. The run must end with a single
// warning naming the column and write nothing.
TEST_P(SingularEstimation, EndsWithTheColumnMessageAndWritesNothing) {
  const SingularCase& c = GetParam();
  EstimationRig rig(std::string("singular") + c.name, c.data);
  rig.request.n = c.n;
  rig.request.departure = test::Named(kHayfordIndex);
  EXPECT_FALSE(rig.Run());
  ASSERT_EQ(rig.sink.messages.size(), 1u) << Dump(rig.sink);
  EXPECT_EQ(rig.sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(rig.sink.messages[0].lines, (std::vector<std::string>{c.firstLine, "CONTIENE SOLO 0"}));
  EXPECT_TRUE(rig.NothingWritten());
}

// For counts 4 to 7, the repeated point fails at column 4, the first after the three translations.
// The single vertical fails at column 6. Heights on the Greenwich meridian fail at column 2. The
// 2000-copy case shows that rounding summed over thousands of equations is still taken as a zero
// pivot.
INSTANTIATE_TEST_SUITE_P(
    SpatialEstimationRun, SingularEstimation,
    ::testing::Values(
        // The same double point three times: no rotation and no scale can be
        // told from the translations (7 parameters gave Tx -144 m, Rz 1',
        // S 16.8 ppm from the rounding of the elimination).
        SingularCase{"SamePoint4", 4, SamePoint(3), "LA COLONNA  4 DEL SISTEMA NORMALE"},
        SingularCase{"SamePoint5", 5, SamePoint(3), "LA COLONNA  4 DEL SISTEMA NORMALE"},
        SingularCase{"SamePoint6", 6, SamePoint(3), "LA COLONNA  4 DEL SISTEMA NORMALE"},
        SingularCase{"SamePoint7", 7, SamePoint(3), "LA COLONNA  4 DEL SISTEMA NORMALE"},
        SingularCase{"SamePointManyTimes7", 7, SamePoint(2000), "LA COLONNA  4 DEL SISTEMA NORMALE"},
        SingularCase{"OneVertical6", 6, kOneVertical, "LA COLONNA  6 DEL SISTEMA NORMALE"},
        SingularCase{"OneVertical7", 7, kOneVertical, "LA COLONNA  6 DEL SISTEMA NORMALE"},
        // Heights only, all on the Greenwich meridian: the Ty coefficient of
        // every up equation, cos(lat)·sin(0), is exactly 0.
        SingularCase{"GreenwichHeightsOnly", 3,
                     "A 45.1 0 100 45.1 0 101 1\r\nB 41.3 0 100 41.3 0 102 1\r\n"
                     "C 38.2 0 100 38.2 0 103 1\r\nD 46.4 0 100 46.4 0 99 1\r\n",
                     "LA COLONNA  2 DEL SISTEMA NORMALE"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped example, every parameter count: a network some 20 km wide at
// 6.4·10⁶ m from the centre of the Earth, rotations in radians beside
// translations in metres. Report and parameter file byte for byte as the
// golden file holds them, re-made with
//   for n in 3 4 5 6 7; do prisk3k-cli spatial-estimate --parameters $n --from Hayford --to GRS80
//     --kind ascii --decimal-separator . data/examples/esempio_calcolo_spaziale.txt r.txt p.txt;
//     cat r.txt p.txt; done > tests/spatial/data/esempio_calcolo_spaziale_risultati.txt
TEST(SpatialEstimationRun, TheShippedExampleGivesTheSameFilesForEveryCount) {
  test::ScratchDir dir("example");
  std::string written;
  // Each count overwrites r.txt and p.txt, and their bytes are appended in order n = 3 to 7. The
  // concatenation must match the stored file exactly, so every run must fully replace both
  // outputs.
  for (int n = 3; n <= 7; ++n) {
    SpatialEstimationRequest request;
    request.dataPath = std::string(PRISK_SOURCE_DIR) + "/data/examples/esempio_calcolo_spaziale.txt";
    request.reportPath = dir.File("r.txt");
    request.parameterPath = dir.File("p.txt");
    request.kind = FileKind::Ascii;
    request.n = n;
    request.departure = test::Named(kHayfordIndex);
    request.arrival = test::Named(kGrs80Index);
    RecordingSink sink;
    SpatialEstimationResult result;
    ASSERT_TRUE(RunSpatialEstimation(request, sink, result)) << n << Dump(sink);
    written += test::ReadBytes(request.reportPath) + test::ReadBytes(request.parameterPath);
  }
  EXPECT_EQ(written, test::ReadBytes(std::string(PRISK_TEST_DATA_DIR) + "/esempio_calcolo_spaziale_risultati.txt"));
}

TEST(SpatialEstimationRun, ACoordinateBeyondADoubleNamesThePointAndWritesNothing) {
  // B's longitude of -1E400 overflows a double, although B is a code-0 point. One message names B
  // and nothing is written, even though A and C are valid.
  EstimationRig rig("infinite", "A 45.1 9.2 100 45.1 9.2 101 3\r\nB 44.1 10.2 100 44.1 -1E400 101 0\r\n"
                                "C 43.1 11.2 100 43.1 11.2 101 3\r\n");
  EXPECT_FALSE(rig.Run());
  ASSERT_EQ(rig.sink.messages.size(), 1u) << Dump(rig.sink);
  EXPECT_EQ(rig.sink.messages[0].lines,
            (std::vector<std::string>{"COORDINATE NON VALIDE NEL PUNTO B", "VERIFICARE LA CORRETTEZZA DEI DATI"}));
  EXPECT_TRUE(rig.NothingWritten());
}

// A workbook that cannot be saved: the workbook layer's message names the
// file once, and no report is left without its parameter file.
TEST(SpatialEstimationRun, AWorkbookThatCannotBeSavedIsNamedOnceAndNothingIsLeft) {
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  ParameterVector x{};
  x[kTx] = 10;
  x[kTy] = -20;
  x[kTz] = 30;
  const auto points = test::SimilarityDoublePoints(test::ItalyPoints(), grs80, grs80, x, 3);
  // Each pass breaks one output path: first the report, then the parameter file. Either way there
  // must be one warning that names the path exactly once, and neither file may remain.
  for (const bool reportFails : {true, false}) {
    EstimationRig rig(reportFails ? "unsavedreport" : "unsavedparameters", "", FileKind::Excel);
    // The data workbook has a heading in row 1 and one point per row from row 2. Column 1 holds
    // the id, columns 2 to 7 the six coordinates, and column 8 code 3.
    auto book = WorkbookWriter::Create(rig.request.dataPath);
    book->WriteText(1, 1, "Punto");
    for (std::size_t k = 0; k < points.size(); ++k) {
      const int r = static_cast<int>(k) + 2;
      const spatial::DoublePoint& p = points[k];
      book->WriteText(r, 1, p.id);
      const double values[] = {p.lat, p.lon, p.h, p.latArr, p.lonArr, p.hArr, 3};
      for (int c = 0; c < 7; ++c) book->WriteNumber(r, c + 2, values[c]);
    }
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
    std::string& failing = reportFails ? rig.request.reportPath : rig.request.parameterPath;
    // The folder cartella_mancante is never created, so saving a workbook at this path fails.
    failing = rig.dir.File("cartella_mancante/uscita.xlsx");
    EXPECT_FALSE(rig.Run());
    ASSERT_EQ(rig.sink.messages.size(), 1u) << Dump(rig.sink);
    EXPECT_EQ(rig.sink.messages[0].icon, MessageIcon::Warning);
    const std::string text = rig.sink.messages[0].Text();
    // The path must appear once and only once in the message text. A second find from the position
    // after the first must fail.
    const std::size_t first = text.find(failing);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(failing, first + 1), std::string::npos) << text;
    EXPECT_TRUE(rig.NothingWritten()) << reportFails;
  }
}

TEST(SpatialEstimationRun, AnIsodeterminedRunWritesBothFiles) {
  // One code-3 point gives 3 equations for 3 parameters. The run gives a notice that the system is
  // isodetermined, then the summary with redundancy 0, and still writes both files.
  EstimationRig rig("iso", "A 45.1 9.2 100 45.10001 9.20002 101 3\r\n");
  EXPECT_TRUE(rig.Run());
  ASSERT_EQ(rig.sink.messages.size(), 2u);
  EXPECT_EQ(rig.sink.messages[0].lines[0], "SISTEMA ISODETERMINATO, IL CALCOLO PROSEGUIRA'");
  EXPECT_EQ(rig.sink.messages[1].lines.back(), "RIDONDANZA:   0");
  // 10 lines make up the parameter file: three lines for each ellipsoid, the count line, and Tx,
  // Ty and Tz, the same layout as kParameterFile.
  EXPECT_EQ(test::ReadCrLfLines(rig.request.parameterPath).size(), 10u);
}

TEST(SpatialEstimationRun, ChecksTheChoicesInOrder) {
  struct Case {
    const char* name;
    std::function<void(SpatialEstimationRequest&)> change;
    std::vector<std::string> message;
  };
  // Each case clears or aliases one path. The data file, report and parameter file must be named
  // and distinct. Each clash gives its own message, naming the two files involved.
  const Case cases[] = {
      {"NoData", [](auto& r) { r.dataPath.clear(); }, {"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}},
      {"NoReport", [](auto& r) { r.reportPath.clear(); },
       {"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"}},
      {"NoParameters", [](auto& r) { r.parameterPath.clear(); },
       {"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I PARAMETRI"}},
      {"ReportIsData", [](auto& r) { r.reportPath = r.dataPath; },
       {"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"}},
      {"ParametersIsReport", [](auto& r) { r.parameterPath = r.reportPath; },
       {"IL FILE DEI RISULTATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"}},
      {"ParametersIsData", [](auto& r) { r.parameterPath = r.dataPath; },
       {"IL FILE DEI DATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"}},
  };
  for (const Case& c : cases) {
    EstimationRig rig(c.name, "A 45.1 9.2 100 45.1 9.2 101 3\r\n");
    c.change(rig.request);
    EXPECT_FALSE(rig.Run()) << c.name;
    ASSERT_EQ(rig.sink.messages.size(), 1u) << c.name;
    EXPECT_EQ(rig.sink.messages[0].lines, c.message) << c.name;
  }
}

TEST(SpatialEstimationRun, MoreDoublePointsThanTheWindowHoldsWritesNothing) {
  std::string data;
  // Indices 0 to 10000 give 10001 double points, one more than the window holds. The message
  // contains 10000 and nothing is written.
  for (int i = 0; i <= 10000; ++i) data += "P" + std::to_string(i) + " 45.1 9.2 100 45.1 9.2 101 3\r\n";
  EstimationRig rig("capacity", data);
  EXPECT_FALSE(rig.Run());
  ASSERT_EQ(rig.sink.messages.size(), 1u);
  EXPECT_NE(rig.sink.messages[0].Text().find("10000"), std::string::npos) << rig.sink.messages[0].Text();
  EXPECT_TRUE(rig.NothingWritten());
}

TEST(SpatialEstimationRun, AWorkbookCellWithTextNamesTheCell) {
  EstimationRig rig("cell", "", FileKind::Excel);
  auto book = WorkbookWriter::Create(rig.request.dataPath);
  // Row 1 holds headings. Rows 2 and 3 hold ids, numeric coordinates in columns 2 to 7, and code 3
  // in column 8.
  const char* heads[] = {"Punto", "Lat", "Lon", "H", "Lat'", "Lon'", "H'", "Codice"};
  for (int c = 1; c <= 8; ++c) book->WriteText(1, c, heads[c - 1]);
  for (int r = 2; r <= 3; ++r) {
    book->WriteText(r, 1, "P" + std::to_string(r));
    for (int c = 2; c <= 7; ++c) {
      // Row 3, column 4 gets text instead of a number. The error must name the cell as D3, column
      // letter then row.
      if (r == 3 && c == 4) {
        book->WriteText(r, c, "cento");
      } else {
        book->WriteNumber(r, c, 45.1);
      }
    }
    book->WriteNumber(r, 8, 3);
  }
  std::string error;
  ASSERT_TRUE(book->Save(error)) << error;
  EXPECT_FALSE(rig.Run());
  ASSERT_EQ(rig.sink.messages.size(), 1u);
  // The cell reference D3 must appear in the message, and no output may be written.
  EXPECT_NE(rig.sink.messages[0].Text().find("D3"), std::string::npos) << rig.sink.messages[0].Text();
  EXPECT_TRUE(rig.NothingWritten());
}

TEST(SpatialEstimationRun, WorkbookFilesReadBackByTheApplication) {
  EstimationRig rig("books", "", FileKind::Excel);
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  ParameterVector x{};
  x[kTx] = 10;
  x[kTy] = -20;
  x[kTz] = 30;
  x[kS] = 2e-6;
  const auto points = test::SimilarityDoublePoints(test::ItalyPoints(), grs80, grs80, x, 3);
  auto book = WorkbookWriter::Create(rig.request.dataPath);
  book->WriteText(1, 1, "Punto");
  for (std::size_t k = 0; k < points.size(); ++k) {
    const int r = static_cast<int>(k) + 2;
    const spatial::DoublePoint& p = points[k];
    book->WriteText(r, 1, p.id);
    const double values[] = {p.lat, p.lon, p.h, p.latArr, p.lonArr, p.hArr, 3};
    for (int c = 0; c < 7; ++c) book->WriteNumber(r, c + 2, values[c]);
  }
  std::string error;
  ASSERT_TRUE(book->Save(error)) << error;
  // With 4 parameters, translations and scale, and comma decimals, the parameter workbook must
  // read back to Tx ≈ 10 m and S ≈ 2 ppm. The report must open as a workbook.
  rig.request.n = 4;
  rig.request.decimalSeparator = ',';
  ASSERT_TRUE(rig.Run());
  const auto set = ReadSpatialParameterFile(FileKind::Excel, rig.request.parameterPath, ',', rig.sink);
  ASSERT_TRUE(set.has_value());
  EXPECT_NEAR(set->parameters[kTx], 10, 0.01);
  EXPECT_NEAR(set->parameters[kS], 2e-6, 1e-8);
  std::string openError;
  EXPECT_NE(WorkbookReader::Open(rig.request.reportPath, openError), nullptr) << openError;
}

TEST(ChosenEllipsoid, UserEntriesAreCheckedBeforeUse) {
  struct Case {
    bool departure;
    std::optional<double> a, invF;
    std::vector<std::string> message;
  };
  // A missing or infinite semi-axis or 1/f counts as not defined. A semi-axis of 0 or below is
  // rejected before 1/f is looked at, as the case with 1/f 0 shows. A 1/f of 0 is rejected. A
  // negative 1/f is accepted.
  const Case cases[] = {
      {true, std::nullopt, 298.0, {"ELLISSOIDE DI PARTENZA  ", "NON DEFINITO"}},
      {true, 6378000.0, std::nullopt, {"ELLISSOIDE DI PARTENZA  ", "NON DEFINITO"}},
      {false, 6378000.0, std::nullopt, {"ELLISSOIDE DI ARRIVO  ", "NON DEFINITO"}},
      {true, 6378000.0, 0.0, {"VALORE DELLO SCHIACCIAMENTO   ", "DELL'ELLISSOIDE DI PARTENZA NON VALIDO"}},
      {false, 6378000.0, 0.0, {"VALORE DELLO SCHIACCIAMENTO   ", "DELL'ELLISSOIDE DI ARRIVO NON VALIDO"}},
      {true, HUGE_VAL, 298.0, {"ELLISSOIDE DI PARTENZA  ", "NON DEFINITO"}},  // "1E400" typed
      {false, 6378000.0, -HUGE_VAL, {"ELLISSOIDE DI ARRIVO  ", "NON DEFINITO"}},
      // A semi-axis that is not positive ("abc" typed reads as 0), before 1/f.
      {true, 0.0, 298.0, {"VALORE DEL SEMIASSE MAGGIORE   ", "DELL'ELLISSOIDE DI PARTENZA NON VALIDO",
                          "INDICARE UN NUMERO MAGGIORE DI ZERO, IN METRI"}},
      {false, -6378000.0, 0.0, {"VALORE DEL SEMIASSE MAGGIORE   ", "DELL'ELLISSOIDE DI ARRIVO NON VALIDO",
                                "INDICARE UN NUMERO MAGGIORE DI ZERO, IN METRI"}},
      {false, 6378000.0, -5.0, {}},  // a negative 1/f passes
  };
  // With the user index, a passing entry yields the ellipsoid named Definito_dall'utente and no
  // message. A failing one yields nothing and exactly one message.
  for (const Case& c : cases) {
    RecordingSink sink;
    const auto e = ChosenEllipsoid(c.departure, kUserEllipsoidIndex, c.a, c.invF, sink);
    if (c.message.empty()) {
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->name, "Definito_dall'utente");
      EXPECT_TRUE(sink.messages.empty());
    } else {
      EXPECT_FALSE(e.has_value());
      ASSERT_EQ(sink.messages.size(), 1u);
      EXPECT_EQ(sink.messages[0].lines, c.message);
    }
  }
  RecordingSink sink;
  // With a named index, the semi-axis and 1/f entries are not required: both are absent, and
  // Hayford comes back by name.
  EXPECT_EQ(ChosenEllipsoid(true, kHayfordIndex, std::nullopt, std::nullopt, sink)->name, "Hayford");
}

}  // namespace
}  // namespace prisk
