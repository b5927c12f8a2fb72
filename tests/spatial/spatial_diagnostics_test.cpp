// The diagnostics of the spatial estimation: clean synthetic double points
// with noise of a known σ, the same with one blunder of 12σ found and removed
// by data snooping, the point that alone fixes a parameter, the covariance
// against the report's e.q.m., an independent dense least squares, and the
// diagnostics file of a run.

#include "spatial/spatial_diagnostics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../common/dense_least_squares.hpp"
#include "adjustment/diagnostics_files.hpp"
#include "datafiles/formatting.hpp"
#include "spatial/spatial_runs.hpp"
#include "spatial_test_support.hpp"

namespace prisk {
namespace {

using test::kArcSecond;
using test::kPi;

// The a-priori σ that Known() passes to the tests. The w values and the global test therefore
// measure the residuals against the very noise that AddNoise puts in.
constexpr double kSigma = 0.02;  // metres, the noise of every coordinate

ParameterVector Truth() {
  ParameterVector x{};
  x[kTx] = -48.327;
  x[kTy] = 31.914;
  x[kTz] = -62.581;
  x[kRx] = 1.83 * kArcSecond;
  x[kRy] = -2.47 * kArcSecond;
  x[kRz] = 3.12 * kArcSecond;
  x[kS] = 4.6e-6;
  return x;
}

// Moves the arrival coordinates by normal noise of `sigma` metres along the
// local north, east and up of the arrival ellipsoid.
void AddNoise(std::vector<spatial::DoublePoint>& points, const Ellipsoid& arrival, double sigma, unsigned seed) {
  // A fixed seed gives the same noise on every run, so every w, suspect flag and snooping outcome
  // below repeats.
  std::mt19937 gen(seed);
  std::normal_distribution<double> err(0.0, sigma);
  for (spatial::DoublePoint& p : points) {
    // The stored coordinates are sexagesimal, so each one goes through decimal degrees both ways.
    // The radii need the latitude in radians.
    const double lat = SexagesimalToDecimal(p.latArr) * kPi / 180;
    const Radii r = RadiiOfCurvature(arrival, lat);
    const double dN = err(gen), dE = err(gen), dU = err(gen);
    // A north shift in metres becomes an angle by dividing by M plus the height. Near 45° M is
    // about 6.37e6 m, so 0.02 m is about 3.1e-9 rad, or 1.8e-7 degrees.
    p.latArr = DecimalToSexagesimal(SexagesimalToDecimal(p.latArr) + dN / (r.M + p.hArr) * 180 / kPi);
    // East shifts use the parallel radius (N+h)·cos(lat). That radius shrinks towards the poles,
    // so the same metres give a larger change in longitude there.
    p.lonArr = DecimalToSexagesimal(SexagesimalToDecimal(p.lonArr) + dE / ((r.N + p.hArr) * std::cos(lat)) * 180 / kPi);
    // Heights are already in metres, so the up noise is added directly.
    p.hArr += dU;
  }
}

// Moves the arrival east coordinate of one point by `metres`.
void MoveEast(spatial::DoublePoint& p, const Ellipsoid& arrival, double metres) {
  const double lat = SexagesimalToDecimal(p.latArr) * kPi / 180;
  const Radii r = RadiiOfCurvature(arrival, lat);
  // This is the east conversion of AddNoise without the noise. Only the chosen point moves, by
  // exactly `metres` along its parallel, and its latitude and height are left as they were.
  p.lonArr = DecimalToSexagesimal(SexagesimalToDecimal(p.lonArr) + metres / ((r.N + p.hArr) * std::cos(lat)) * 180 / kPi);
}

std::vector<spatial::DoublePoint> NoisyPoints(const Ellipsoid& dep, const Ellipsoid& arr) {
  // The last argument 3 is the use code of every point. Each point then gives north, east and up
  // equations, and equation 3k+c belongs to point k, component c (0 north, 1 east, 2 up).
  auto points = test::SimilarityDoublePoints(test::ItalyPoints(), dep, arr, Truth(), 3);
  AddNoise(points, arr, kSigma, 20240501);
  return points;
}

TestSettings Known() {
  TestSettings s;
  s.sigmaApriori = kSigma;
  return s;
}

struct Estimated {
  SpatialEstimate estimate;
  EstimationDiagnostics diagnostics;
};

// Runs the estimate and then the diagnostics on the same points. EXPECT_EQ records a bad status
// but still returns, so the caller's checks report too.
Estimated Estimate(const std::vector<spatial::DoublePoint>& points, int n, const Ellipsoid& dep, const Ellipsoid& arr,
                   const TestSettings& settings) {
  Estimated out;
  RecordingSink sink;
  EXPECT_EQ(EstimateSpatialParameters(points, n, dep, arr, '.', sink, out.estimate), EstimateStatus::Ok);
  out.diagnostics = SpatialDiagnostics(points, out.estimate, settings, true);
  return out;
}

// Adds up the redundancy numbers of the equations that carry one. In a least-squares adjustment
// they sum to m − n, the total redundancy, which the first test checks.
double SumOfRedundancy(const AdjustmentStatistics& s) {
  double sum = 0;
  for (const EquationTest& t : s.equations)
    if (t.redundancy) sum += *t.redundancy;
  return sum;
}

TEST(SpatialDiagnostics, CleanPointsRaiseNoSuspectAndPassTheGlobalTest) {
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  const Ellipsoid hayford = test::Named(kHayfordIndex);
  const auto points = NoisyPoints(grs80, hayford);
  const Estimated e = Estimate(points, 7, grs80, hayford, Known());
  const AdjustmentStatistics& s = e.diagnostics.statistics;
  // With σ known, the equations are tested with Baarda's w against 3.2905. That is the two-sided
  // standard normal quantile at 0.9995.
  EXPECT_EQ(s.thresholds.test, OutlierTest::BaardaW);
  EXPECT_NEAR(s.thresholds.critical, 3.2905, 1e-4);
  ASSERT_TRUE(s.global.has_value());
  EXPECT_TRUE(s.global->passed) << s.global->statistic << " > " << s.global->critical;
  // The sum equals the trace of the redundancy matrix, for example 3·k − 7 for k full points and
  // seven unknowns.
  EXPECT_NEAR(SumOfRedundancy(s), e.estimate.m - e.estimate.n, 1e-9);
  for (std::size_t i = 0; i < s.equations.size(); ++i) {
    EXPECT_FALSE(s.equations[i].suspect) << i << " w = " << *s.equations[i].w;
    EXPECT_FALSE(s.equations[i].uncontrolled) << i;
  }
  // No equation exceeds the critical value, so there is no candidate for snooping.
  EXPECT_FALSE(SnoopCandidate(s).has_value());
  ASSERT_EQ(e.diagnostics.points.size(), points.size());
  EXPECT_EQ(e.diagnostics.parameterLabels, (std::vector<std::string>{"Tx", "Ty", "Tz", "Rx", "Ry", "Rz", "S"}));
}

// The plain-text data file of the points, full precision.
std::string DataFile(const std::vector<spatial::DoublePoint>& points) {
  std::string text = "' double points\r\n";
  for (const spatial::DoublePoint& p : points) {
    text += p.id;
    for (double v : {p.lat, p.lon, p.h, p.latArr, p.lonArr, p.hArr}) text += "  " + GeneralNumberText(v, '.');
    text += "  " + std::to_string(p.code) + "\r\n";
  }
  return text;
}

struct RunFiles {
  SpatialEstimationRequest request;
  RecordingSink sink;
  SpatialEstimationResult result;
};

void Prepare(RunFiles& run, const test::ScratchDir& dir, const std::string& data, const std::string& tag) {
  run.request.dataPath = dir.File(data);
  run.request.reportPath = dir.File("report_" + tag + ".txt");
  run.request.parameterPath = dir.File("parametri_" + tag + ".txt");
  run.request.kind = FileKind::Ascii;
  run.request.n = 7;
  run.request.departure = test::Named(kGrs80Index);
  run.request.arrival = test::Named(kHayfordIndex);
  run.request.tests = Known();
}

TEST(SpatialDiagnostics, SnoopingRemovesExactlyTheBlunderOfTwelveSigma) {
  test::ScratchDir dir("snoop");
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  const Ellipsoid hayford = test::Named(kHayfordIndex);
  const auto clean = NoisyPoints(grs80, hayford);
  auto points = clean;
  // Point 11 is moved 12σ = 0.24 m east. Its east equation is 3·11 + 1 = 34.
  const std::size_t wrong = 11;
  MoveEast(points[wrong], hayford, 12 * kSigma);

  // Without snooping: the blunder has the largest |w| and only it is suspect.
  const Estimated before = Estimate(points, 7, grs80, hayford, Known());
  const std::optional<std::size_t> candidate = SnoopCandidate(before.diagnostics.statistics);
  ASSERT_TRUE(candidate.has_value());
  EXPECT_EQ(*candidate, 3 * wrong + 1);
  // Exactly one equation is suspect: the blunder does not push any other equation's w past the
  // critical value.
  for (std::size_t i = 0; i < before.diagnostics.statistics.equations.size(); ++i)
    EXPECT_EQ(before.diagnostics.statistics.equations[i].suspect, i == 3 * wrong + 1) << i;

  // The same points with the blunder are written to a text file, so the file-based run with
  // snooping and JSON output can read them.
  test::WriteBytes(dir.File("doppi.txt"), DataFile(points));
  RunFiles snooped;
  Prepare(snooped, dir, "doppi.txt", "s");
  snooped.request.snoop = true;
  snooped.request.jsonPath = dir.File("diagnostica.json");
  ASSERT_TRUE(RunSpatialEstimation(snooped.request, snooped.sink, snooped.result));
  const EstimationDiagnostics& d = snooped.result.diagnostics;
  // One exclusion follows, then a new adjustment with nothing suspect, so snooping ends with
  // NoSuspect.
  ASSERT_EQ(d.excluded.size(), 1u);
  EXPECT_EQ(d.excluded[0].id, points[wrong].id);
  EXPECT_EQ(d.excluded[0].axis, 'E');
  EXPECT_GT(d.excluded[0].w, 3.2905);
  EXPECT_EQ(d.snoopEnd, SnoopEnd::NoSuspect);
  // The whole point leaves the result, not only its east component.
  EXPECT_EQ(snooped.result.points.size(), points.size() - 1);
  // The run shows nothing itself: its callers show the summary, then this.
  EXPECT_TRUE(snooped.sink.messages.empty());
  // The summary has three lines: the title, the count of excluded points, then the id, the
  // component and the w that removed it, with two decimals.
  EXPECT_EQ(SnoopMessage(d, '.').lines,
            (std::vector<std::string>{"RICERCA DEGLI ERRORI GROSSOLANI", "PUNTI ESCLUSI:   1",
                                      points[wrong].id + "  COMPONENTE EST  W = " +
                                          FormatMask(d.excluded[0].w, "###0.00", '.')}));
  // The diagnostics file lists the removed point with the w that removed it.
  const std::string text = test::ReadBytes(dir.File("report_s_diagnostica.txt"));
  EXPECT_NE(text.find("PUNTI ESCLUSI DALLA RICERCA"), std::string::npos);
  // The row holds the id padded to ten, then "Est" padded to ten, then '3', then w right-aligned
  // in ten, between CRLF line ends.
  EXPECT_NE(text.find("\r\n" + PadRight(points[wrong].id, 10) + "Est       3" + PadLeft(FormatMask(d.excluded[0].w, "###0.00", '.'), 10) + "\r\n"),
            std::string::npos)
      << text;
  // The JSON lists the removed id in its excluded array.
  EXPECT_NE(test::ReadBytes(dir.File("diagnostica.json")).find("\"excluded\": [\"" + points[wrong].id + "\"]"),
            std::string::npos);

  // The final parameters are those of the clean points within their e.q.m.
  const Estimated reference = Estimate(clean, 7, grs80, hayford, Known());
  const SpatialEstimate& after = snooped.result.estimate;
  for (int p = kTx; p <= kS; ++p)
    EXPECT_NEAR(after.parameters[p], reference.estimate.parameters[p], after.eqm[p]) << p;

  // ...and exactly those of a run on the file without the removed point.
  auto without = points;
  // The same file without the removed point must give a parameter file that is equal byte for
  // byte. This shows that snooping leaves no trace of the point in the final adjustment.
  without.erase(without.begin() + static_cast<std::ptrdiff_t>(wrong));
  test::WriteBytes(dir.File("senza.txt"), DataFile(without));
  RunFiles plain;
  Prepare(plain, dir, "senza.txt", "p");
  ASSERT_TRUE(RunSpatialEstimation(plain.request, plain.sink, plain.result));
  EXPECT_EQ(test::ReadBytes(dir.File("parametri_s.txt")), test::ReadBytes(dir.File("parametri_p.txt")));
}

TEST(SpatialDiagnostics, APointThatAloneFixesAParameterIsUncontrolled) {
  // Five points within a kilometre give north and east only; the sixth
  // gives its height alone, and with it the translation along the vertical.
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  std::vector<test::GeodeticPoint> site;
  // k%3 steps the latitude by 0.002° and k/3 steps the longitude by 0.003°. The six points form a
  // 3×2 grid a few hundred metres across, with heights from 12 to 37 m.
  for (int k = 0; k < 6; ++k) site.push_back({43.71 + 0.002 * (k % 3), 10.40 + 0.003 * (k / 3), 12.0 + 5 * k});
  ParameterVector shift{};
  shift[kTx] = 1.2;
  shift[kTy] = -0.7;
  shift[kTz] = 0.4;
  // Code 2 makes every point give only north and east equations.
  auto points = test::SimilarityDoublePoints(site, grs80, grs80, shift, 2);
  AddNoise(points, grs80, 0.01, 7);
  // As code 1, point 5 gives only its up equation. That is the single height equation of the
  // system, so its redundancy is close to zero.
  points[5].code = 1;
  points[5].hArr += 0.5;  // a blunder nothing else can see
  // The check runs once with the known σ and once with default settings, so the uncontrolled rule
  // holds either way.
  for (const auto& settings : {Known(), TestSettings{}}) {
    const Estimated e = Estimate(points, 3, grs80, grs80, settings);
    // Equation 3·5 + 2 = 17 is the up component of point 5.
    const EquationTest& up = e.diagnostics.statistics.equations[3 * 5 + 2];
    EXPECT_TRUE(up.used);
    EXPECT_TRUE(up.uncontrolled);
    // Below kUncontrolledRedundancy the row is flagged instead of tested. w and mdb divide by √r,
    // so they stay empty, and the 0.5 m blunder cannot be suspect.
    EXPECT_LT(*up.redundancy, kUncontrolledRedundancy);
    EXPECT_FALSE(up.w.has_value());
    EXPECT_FALSE(up.mdb.has_value());
    EXPECT_FALSE(up.suspect);
    for (const EquationTest& t : e.diagnostics.statistics.equations) {
      // A missing w or mdb is allowed, but none that is present may be infinite or NaN.
      EXPECT_TRUE(!t.w || std::isfinite(*t.w));
      EXPECT_TRUE(!t.mdb || std::isfinite(*t.mdb));
    }
    EXPECT_FALSE(SnoopCandidate(e.diagnostics.statistics).has_value());
  }
}

class CovarianceOfVariant : public ::testing::TestWithParam<int> {};

TEST_P(CovarianceOfVariant, RootsOfTheDiagonalAreTheReportsErrors) {
  const int n = GetParam();
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  const Ellipsoid hayford = test::Named(kHayfordIndex);
  const auto points = NoisyPoints(grs80, hayford);
  const SpatialVariant& variant = SpatialVariantByCount(n);
  for (std::optional<double> sigma : {std::optional<double>(), std::optional<double>(0.03)}) {
    TestSettings settings;
    settings.sigmaApriori = sigma;
    const Estimated e = Estimate(points, n, grs80, hayford, settings);
    const AdjustmentStatistics& s = e.diagnostics.statistics;
    // The matrix has one row and one column per unknown of the variant, in the variant's order.
    ASSERT_EQ(s.covariance.size(), static_cast<std::size_t>(n));
    // With an a-priori σ the matrix is σ²·Q, the report's e.q.m. σ0·√Q.
    const double scale = sigma ? *sigma / e.estimate.sigma0 : 1.0;
    for (int k = 0; k < n; ++k) {
      // unknowns counts from 1, so column k belongs to parameter unknowns[k+1].
      const double eqm = e.estimate.eqm[variant.unknowns[k + 1]];
      // The tolerance is relative, because rotation errors in radians are tiny numbers.
      EXPECT_NEAR(std::sqrt(s.covariance[k][k]), eqm * scale, 1e-12 * eqm * scale) << k;
      EXPECT_EQ(s.correlation[k][k], 1.0);
      for (int j = 0; j < n; ++j) {
        // Exact equality: both triangles must hold the very same value.
        EXPECT_EQ(s.correlation[k][j], s.correlation[j][k]);
        EXPECT_EQ(s.covariance[k][j], s.covariance[j][k]);
      }
    }
  }
}

// Every variant from three to seven unknowns is covered.
INSTANTIATE_TEST_SUITE_P(SpatialDiagnostics, CovarianceOfVariant, ::testing::Values(3, 4, 5, 6, 7));

// The observation equations of the local-frame model, built here from the
// geodesy functions, solved by the dense QR adjustment of the tests.
TEST(SpatialDiagnostics, RedundancyWAndMdbAgreeWithADenseLeastSquares) {
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  const Ellipsoid hayford = test::Named(kHayfordIndex);
  auto points = NoisyPoints(grs80, hayford);
  // Point 2 keeps north and east, point 7 keeps only up, and point 13 drops out. The used
  // equations therefore have gaps that equationOfRow must follow.
  points[2].code = 2;
  points[7].code = 1;
  points[13].code = 0;
  // The runs use one partial variant and the full one.
  for (int n : {4, 7}) {
    SCOPED_TRACE(n);
    const SpatialVariant& variant = SpatialVariantByCount(n);
    const Estimated e = Estimate(points, n, grs80, hayford, Known());
    std::vector<std::vector<double>> rows;
    std::vector<double> l;
    std::vector<std::size_t> equationOfRow;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const spatial::DoublePoint& p = points[k];
      const double lat = SexagesimalToDecimal(p.lat) * kPi / 180;
      const double lon = SexagesimalToDecimal(p.lon) * kPi / 180;
      const Radii radii = RadiiOfCurvature(grs80, lat);
      const LocalFrameRowSet frame = LocalFrameRows(grs80, lat, lon, p.h);
      const EllipsoidChange change = EllipsoidChangeTerms(grs80, hayford, lat);
      // These are the known terms in metres: arrival minus departure along the meridian and the
      // parallel, and in height. The ellipsoid change terms are taken off north and up only.
      const double known[3] = {(radii.M + p.h) * (SexagesimalToDecimal(p.latArr) * kPi / 180 - lat) - change.cN,
                               (radii.N + p.h) * std::cos(lat) * (SexagesimalToDecimal(p.lonArr) * kPi / 180 - lon),
                               p.hArr - p.h - change.cU};
      const ParameterRow* frameRows[3] = {&frame.north, &frame.east, &frame.up};
      for (int c = 0; c < 3; ++c) {
        // Components that the code leaves out are skipped, so each dense row matches a used
        // equation of the estimator.
        if (!(c == 2 ? UsesUp(p.code) : UsesNorthEast(p.code))) continue;
        std::vector<double> row;
        // Only the variant's columns are taken from the frame row, so the dense design has n
        // columns.
        for (int j = 1; j <= n; ++j) row.push_back((*frameRows[c])[variant.unknowns[j]]);
        rows.push_back(row);
        l.push_back(known[c]);
        // Maps each dense row back to the estimator's equation index 3k + c.
        equationOfRow.push_back(3 * k + static_cast<std::size_t>(c));
      }
    }
    const testing::DenseAdjustment dense = testing::DenseLeastSquares(rows, l);
    // δ0 is the sum of two normal quantiles, one for the test and one for the power, as the mdb
    // formula needs.
    const double delta0 = testing::kZ9995 + testing::kZ80;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const EquationTest& t = e.diagnostics.statistics.equations[equationOfRow[i]];
      const double r = dense.redundancy[i];
      ASSERT_TRUE(t.used && t.redundancy && t.w && t.mdb);
      EXPECT_NEAR(*t.redundancy, r, 1e-9) << i;
      // w is the residual over its standard deviation σ√r, using the a-priori σ.
      EXPECT_NEAR(*t.w, dense.residuals[i] / (kSigma * std::sqrt(r)), 1e-9) << i;
      // mdb is σ·δ0/√r, so it grows as the redundancy falls.
      EXPECT_NEAR(*t.mdb, kSigma * delta0 / std::sqrt(r), 1e-9) << i;
    }
    // The σ0 of the diagnostics must equal the one from the dense solution.
    EXPECT_NEAR(*e.diagnostics.statistics.sigma0, dense.sigma0, 1e-9);
  }
}

TEST(SpatialDiagnostics, AnIsodeterminedRunWritesADiagnosticsFileWithoutTests) {
  test::ScratchDir dir("iso");
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  // One full point and three unknowns give m = 3 = n, so the redundancy is zero.
  const auto points = test::SimilarityDoublePoints({{42.35, 13.4, 710}}, grs80, grs80, Truth(), 3);
  test::WriteBytes(dir.File("doppi.txt"), DataFile(points));
  RunFiles run;
  Prepare(run, dir, "doppi.txt", "i");
  run.request.n = 3;
  // This replaces the Hayford arrival set by Prepare.
  run.request.arrival = grs80;
  run.request.jsonPath = dir.File("iso.json");
  ASSERT_TRUE(RunSpatialEstimation(run.request, run.sink, run.result));
  const std::string text = test::ReadBytes(dir.File("report_i_diagnostica.txt"));
  EXPECT_NE(text.find("Sistema isodeterminato (ridondanza 0): nessun test \xE8 possibile.\r\n"), std::string::npos)
      << text;
  const std::string json = test::ReadBytes(dir.File("iso.json"));
  // Every value that needs redundancy is written as null: the critical value, the covariance and,
  // per equation, residual, redundancy number and w.
  EXPECT_NE(json.find("\"critical_value\": null"), std::string::npos);
  EXPECT_NE(json.find("\"covariance\": null"), std::string::npos);
  EXPECT_NE(json.find("{\"axis\": \"N\", \"used\": true, \"residual\": null, \"redundancy_number\": null, \"w\": null"),
            std::string::npos)
      << json;
}

TEST(SpatialDiagnostics, AWorkbookRunWritesTheDiagnosticsAsAWorkbookBesideTheReport) {
  test::ScratchDir dir("book");
  const Ellipsoid grs80 = test::Named(kGrs80Index);
  const Ellipsoid hayford = test::Named(kHayfordIndex);
  const auto points = NoisyPoints(grs80, hayford);
  {
    // Row 1 is a header, then one point per row from row 2. The id goes in column 1, the six
    // coordinates in columns 2–7 and the code in column 8.
    std::unique_ptr<WorkbookWriter> data = WorkbookWriter::Create(dir.File("doppi.xlsx"));
    data->WriteText(1, 1, "Punto");
    int row = 2;
    for (const spatial::DoublePoint& p : points) {
      data->WriteText(row, 1, p.id);
      int column = 2;
      for (double v : {p.lat, p.lon, p.h, p.latArr, p.lonArr, p.hArr}) data->WriteNumber(row, column++, v);
      data->WriteNumber(row++, column, p.code);
    }
    std::string error;
    // The writer must save and close when the block ends, before the runs open the file.
    ASSERT_TRUE(data->Save(error)) << error;
  }
  // The diagnostics workbook takes the extension of the report, so both extensions are run.
  for (const char* ext : {".xlsx", ".xls"}) {
    RunFiles run;
    Prepare(run, dir, "doppi.xlsx", "b");
    run.request.kind = FileKind::Excel;
    run.request.reportPath = dir.File(std::string("report") + ext);
    run.request.parameterPath = dir.File(std::string("parametri") + ext);
    ASSERT_TRUE(RunSpatialEstimation(run.request, run.sink, run.result)) << ext;
    const std::string path = dir.File(std::string("report_diagnostica") + ext);
    // The diagnostics path is the report path with "_diagnostica" before the extension.
    EXPECT_EQ(DiagnosticsFilePath(run.request.reportPath, FileKind::Excel), path);
    std::string error;
    const std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(path, error);
    ASSERT_TRUE(book) << error;
    EXPECT_EQ(book->CellText(1, 1), "DIAGNOSTICA DELLA TRASFORMAZIONE SPAZIALE");
    EXPECT_EQ(book->CellText(3, 3), "doppi");
    EXPECT_EQ(book->CellText(1, 6), "IMPOSTAZIONI");
    // The cell is a number, read back as the text of kSigma.
    EXPECT_EQ(book->CellText(4, 8), "0.02");  // the a-priori sigma, a number cell
  }
}

}  // namespace
}  // namespace prisk
