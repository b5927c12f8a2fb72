#pragma once
// The statistics of single observation equations of a least-squares
// adjustment with unit weights, shared by the spatial and the plane
// estimations: redundancy numbers, Baarda's w-test (Pope's τ-test when no
// a-priori standard deviation is given), internal and external reliability,
// the global model test, the covariance and correlation of the parameters,
// and the prediction test of check equations.
//
// References: W. Baarda, A testing procedure for use in geodetic networks
// (Netherlands Geodetic Commission, 1968); A. J. Pope, The statistics of
// residuals and the detection of outliers (NOAA Technical Report NOS 65
// NGS 1, 1976); P. J. G. Teunissen, Testing theory (Delft, 2006), chapter 4
// on reliability.
//
// With A the design matrix of the used equations, Qxx = (AᵀA)⁻¹ and v the
// residuals, each equation i with coefficient row a gives
//   r   = 1 − a·Qxx·aᵀ                        redundancy number, Σ r = m − n
//   w   = v / (σ·√r)                           the test statistic
//   MDB = σ·δ0 / √r,  δ0 = z(1 − α/2) + z(β)   minimal detectable bias
//   ∇x  = Qxx·aᵀ·MDB                           its effect on the parameters
// row by row from Qxx: the m × m matrix A·Qxx·Aᵀ is never formed.

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "adjustment/normal_equations.hpp"

namespace prisk {

struct TestSettings {
  double alpha = 0.001;  // significance of each equation's test (two-sided) and of the global test
  double power = 0.80;   // β: power of the test against a bias of one MDB
  std::optional<double> sigmaApriori;  // metres, of one coordinate; absent: σ0 and Pope's τ
};

// The ranges the settings must lie in: 0 < α < 0.5, 0 < β < 1, σ > 0 (finite).
bool ValidAlpha(double alpha);
bool ValidPower(double power);
bool ValidSigmaApriori(double sigma);

enum class OutlierTest {
  BaardaW,  // σ a priori: w is standard normal under the null hypothesis
  PopeTau,  // σ0 estimated from the same residuals: τ follows Pope's τ distribution
};

// Below this redundancy number an equation is uncontrolled: the adjustment
// cannot tell an error in it from a change of the parameters (a point that
// alone fixes a parameter). It gets no w and no MDB and is never suspect.
inline constexpr double kUncontrolledRedundancy = 0.01;

// The critical values of the tests for a redundancy f = m − n.
struct TestThresholds {
  OutlierTest test = OutlierTest::PopeTau;
  bool possible = false;  // false when f = 0, and for τ when f = 1 (every τ is then ±1)
  double critical = 0;    // |w| above it is suspect: z(1 − α/2) for w,
                          // √f·t / √(f − 1 + t²) for τ, t of Student with f − 1 degrees
  double delta0 = 0;      // z(1 − α/2) + z(β)
};

TestThresholds ComputeThresholds(const TestSettings& settings, long redundancy);

// One observation equation of the adjustment, weight 1.
struct ObservationEquation {
  NormalVector a{};     // coefficients of the unknowns 1..n
  double residual = 0;  // observed minus computed, metres (the reports' sign)
  bool used = false;    // in the adjustment; otherwise a check equation
};

// A number that may be absent, in the room of one double (absent is NaN,
// which no statistic here holds as a value): the statistics of tens of
// thousands of equations stay small.
class MaybeNumber {
 public:
  constexpr MaybeNumber() = default;
  constexpr MaybeNumber(std::nullopt_t) {}
  constexpr MaybeNumber(double value) : value_(value) {}
  MaybeNumber(const std::optional<double>& value) : value_(value ? *value : std::numeric_limits<double>::quiet_NaN()) {}
  bool has_value() const { return !std::isnan(value_); }
  explicit operator bool() const { return has_value(); }
  double operator*() const { return value_; }
  double value_or(double fallback) const { return has_value() ? value_ : fallback; }

 private:
  double value_ = std::numeric_limits<double>::quiet_NaN();
};

// The statistics of one equation. Check equations (not used) get the
// prediction residual test w = v / (σ·√(1 + a·Qxx·aᵀ)) and nothing else.
struct EquationTest {
  MaybeNumber residual;    // absent when the system is isodetermined
  MaybeNumber redundancy;  // r of a used equation
  MaybeNumber w;           // w or τ; absent when uncontrolled or untestable
  MaybeNumber mdb;         // metres; used and controlled equations
  // External reliability: of the effects ∇x of one MDB on the parameters,
  // the largest measured in each parameter's own standard deviation.
  MaybeNumber externalEffect;  // ∇x of that parameter, in its units
  MaybeNumber externalRatio;   // |∇x| / its standard deviation
  int externalParameter = -1;  // its index in the report's order
  bool used = false;
  bool uncontrolled = false;
  bool suspect = false;  // |w| above the critical value
};

// Global model test (a-priori σ only): (m − n)·σ0²/σ² against χ²(1 − α; m − n).
struct GlobalTest {
  double statistic = 0;
  double critical = 0;
  bool passed = false;  // the statistic is not above the critical value
};

struct AdjustmentStatistics {
  TestSettings settings;
  TestThresholds thresholds;
  long redundancy = 0;           // m − n
  std::optional<double> sigma0;  // metres; absent when isodetermined
  double sigma = 0;              // σ of the tests: the a-priori one, else σ0
  std::optional<GlobalTest> global;
  std::vector<EquationTest> equations;  // in the order given
  // σ²·Qxx (σ0²·Qxx without an a-priori σ) and the correlations, n × n in
  // the report's order of the parameters; empty when isodetermined.
  std::vector<std::vector<double>> covariance;
  std::vector<std::vector<double>> correlation;
};

// The statistics of an adjustment of n unknowns. `reportOrder[k]` is the
// unknown (1..n) of the k-th parameter in the report's order; `q` the
// cofactor matrix Qxx of the unknowns; `sigma0` absent for an isodetermined
// system (then only the settings and the residual-free equations are
// filled); `redundancy` m − n.
AdjustmentStatistics ComputeAdjustmentStatistics(int n, const std::vector<int>& reportOrder, const NormalMatrix& q,
                                                 std::optional<double> sigma0, long redundancy,
                                                 const std::vector<ObservationEquation>& equations,
                                                 const TestSettings& settings);

}  // namespace prisk
