#include "plane/plane_adjustment.hpp"

#include <cmath>

#include "adjustment/risolve_gauss.hpp"
#include "datafiles/formatting.hpp"

namespace prisk {
namespace {

const double kPi = 4.0 * std::atan(1.0);

// Masks of the result texts.
constexpr const char* kTranslationMask = "######0.000";
constexpr const char* kScaleMask = "###0.000000000";        // S, e.q.m. of the scales
constexpr const char* kAffineScaleMask = "##0.000000000";   // Sn, Se
constexpr const char* kErrorMask = "#####0.000";            // sigma0, e.q.m. of Tn, Te
constexpr const char* kAngleMask = "#0° #0' #0.0000''";
constexpr const char* kAngleErrorMask3 = "#0° 00' 00.0000''";  // e.q.m. of R, variant 3

constexpr int kLastPass = 5;  // passes 0..5 may converge; a seventh fails

// The current values of one iteration.
struct Values {
  double r = 0, s = 1, sn = 1, se = 1, tn = 0, te = 0;
};

// One observation row: coefficients of the unknowns (1-based) and known term
// (computed minus observed arrival coordinate).
struct Row {
  NormalVector a{};
  double l = 0;
};

struct Means {
  double n = 0, e = 0, arrN = 0, arrE = 0;
};

// The two rows of one entry with the current values: the derivatives of the
// computed arrival coordinates by the unknowns, in the order of the variant.
// Variants 1-5 work on reduced coordinates (n, e, n', e'), variant 0 on the
// coordinates as read.
void BuildRows(PlaneVariant variant, const Values& v, double n, double e, double n2, double e2,
               Row& first, Row& second) {
  first = Row{};
  second = Row{};
  const double c = std::cos(v.r);
  const double s = std::sin(v.r);
  const double p = n * c - e * s;
  const double q = n * s + e * c;
  switch (variant) {
    case PlaneVariant::Rotation:
      first.a[1] = -q;
      first.l = p - n2;
      second.a[1] = p;
      second.l = q - e2;
      break;
    case PlaneVariant::Translations:
      first.a[1] = 1;
      first.l = n - n2;
      second.a[2] = 1;
      second.l = e - e2;
      break;
    case PlaneVariant::TranslationsScale:
      first.a[1] = 1;
      first.a[3] = n;
      first.l = v.s * n - n2;
      second.a[2] = 1;
      second.a[3] = e;
      second.l = v.s * e - e2;
      break;
    case PlaneVariant::TranslationsRotation:
      first.a[1] = 1;
      first.a[3] = -q;
      first.l = p - n2;
      second.a[2] = 1;
      second.a[3] = p;
      second.l = q - e2;
      break;
    case PlaneVariant::Similarity:  // unknowns dTn, dTe, dS, dR
      first.a[1] = 1;
      first.a[3] = p;
      first.a[4] = -v.s * q;
      first.l = v.s * p - n2;
      second.a[2] = 1;
      second.a[3] = q;
      second.a[4] = v.s * p;
      second.l = v.s * q - e2;
      break;
    case PlaneVariant::Affine:  // unknowns dTn, dTe, dSe, dSn, dR
      first.a[1] = 1;
      first.a[4] = p;
      first.a[5] = -v.sn * q;
      first.l = v.sn * p - n2;
      second.a[2] = 1;
      second.a[3] = q;
      second.a[5] = v.se * p;
      second.l = v.se * q - e2;
      break;
  }
}

// The corrections of one solution applied to the values; in variants 1-5
// the translations follow from the means with the updated values.
void Update(PlaneVariant variant, const NormalVector& x, const Means& m, Values& v) {
  switch (variant) {
    case PlaneVariant::Rotation: v.r += x[1]; break;
    case PlaneVariant::Translations: break;
    case PlaneVariant::TranslationsScale: v.s += x[3]; break;
    case PlaneVariant::TranslationsRotation: v.r += x[3]; break;
    case PlaneVariant::Similarity:
      v.s += x[3];
      v.r += x[4];
      break;
    case PlaneVariant::Affine:
      v.se += x[3];
      v.sn += x[4];
      v.r += x[5];
      break;
  }
  if (variant == PlaneVariant::Rotation) return;
  double r = v.r, sn = v.sn, se = v.se;
  switch (variant) {
    case PlaneVariant::Translations: r = 0; sn = se = 1; break;
    case PlaneVariant::TranslationsScale: r = 0; sn = se = v.s; break;
    case PlaneVariant::TranslationsRotation: sn = se = 1; break;
    case PlaneVariant::Similarity: sn = se = v.s; break;
    default: break;
  }
  const double c = std::cos(r);
  const double s = std::sin(r);
  v.tn = m.arrN - sn * (m.n * c - m.e * s);
  v.te = m.arrE - se * (m.n * s + m.e * c);
}

// Texts 1 to 6 of the values the variant estimates.
void FormatValues(PlaneVariant variant, const Values& v, char sep, ResultTexts& t) {
  for (int i = 1; i <= 6; ++i) t[i].clear();
  if (variant != PlaneVariant::Rotation) {
    t[1] = FormatMask(v.te, kTranslationMask, sep);
    t[2] = FormatMask(v.tn, kTranslationMask, sep);
  }
  if (variant == PlaneVariant::Rotation || variant == PlaneVariant::TranslationsRotation ||
      variant == PlaneVariant::Similarity || variant == PlaneVariant::Affine) {
    t[3] = AngleText(v.r, kAngleMask, sep);
  }
  if (variant == PlaneVariant::TranslationsScale || variant == PlaneVariant::Similarity) {
    t[4] = FormatMask(v.s, kScaleMask, sep);
  }
  if (variant == PlaneVariant::Affine) {
    t[5] = FormatMask(v.se, kAffineScaleMask, sep);
    t[6] = FormatMask(v.sn, kAffineScaleMask, sep);
  }
}

// sigma of a translation carried from the scale K and the rotation R to the
// centroid: sqrt(dK^2 sK^2 + dR^2 sR^2 + 2 dK dR sK sR rho).
double Propagated(double dK, double dR, double sK, double sR, double rho) {
  const double v = dK * dK * sK * sK + dR * dR * sR * sR + 2 * dK * dR * sK * sR * rho;
  return v > 0 ? std::sqrt(v) : 0.0;
}

double Correlation(const NormalMatrix& q, int i, int j) {
  const double d = std::sqrt(q[i][i] * q[j][j]);
  return d > 0 ? q[i][j] / d : 0.0;
}

// The mean square errors of the parameters from sigma0 and Q, with c, s of
// the final rotation and the departure means.
void MeanSquareErrors(PlaneEstimate& est) {
  const NormalMatrix& q = est.q;
  const double s0 = est.sigma0;
  auto sd = [&](int j) { return s0 * std::sqrt(std::fabs(q[j][j])); };
  const double c = std::cos(est.r);
  const double s = std::sin(est.r);
  const double mN = est.meanN, mE = est.meanE;
  // Partial derivatives of Tn and Te by the scale K and the rotation R.
  const double dTnK = mE * s - mN * c;
  const double dTeK = -(mN * s + mE * c);
  switch (est.variant) {
    case PlaneVariant::Rotation: est.eqmR = sd(1); break;
    case PlaneVariant::Translations:
      est.eqmTn = sd(1);
      est.eqmTe = sd(2);
      break;
    case PlaneVariant::TranslationsScale:
      est.eqmS = sd(3);
      est.eqmTn = std::fabs(mN) * est.eqmS;
      est.eqmTe = std::fabs(mE) * est.eqmS;
      break;
    case PlaneVariant::TranslationsRotation:
      est.eqmR = sd(3);
      est.eqmTn = std::fabs(mN * s + mE * c) * est.eqmR;
      est.eqmTe = std::fabs(mE * s - mN * c) * est.eqmR;
      break;
    case PlaneVariant::Similarity: {
      est.eqmS = sd(3);
      est.eqmR = sd(4);
      const double rho = Correlation(q, 3, 4);
      const double k = est.s;
      est.eqmTn = Propagated(dTnK, k * (mN * s + mE * c), est.eqmS, est.eqmR, rho);
      est.eqmTe = Propagated(dTeK, k * (mE * s - mN * c), est.eqmS, est.eqmR, rho);
      break;
    }
    case PlaneVariant::Affine: {
      est.eqmSe = sd(3);
      est.eqmSn = sd(4);
      est.eqmR = sd(5);
      est.eqmTn = Propagated(dTnK, est.sn * (mN * s + mE * c), est.eqmSn, est.eqmR,
                             Correlation(q, 4, 5));
      est.eqmTe = Propagated(dTeK, est.se * (mE * s - mN * c), est.eqmSe, est.eqmR,
                             Correlation(q, 3, 5));
      break;
    }
  }
}

void FormatErrors(PlaneEstimate& est, char sep) {
  ResultTexts& t = est.texts;
  const PlaneVariant v = est.variant;
  t[10] = FormatMask(est.sigma0, kErrorMask, sep);
  if (v != PlaneVariant::Rotation) {
    t[11] = FormatMask(est.eqmTe, kErrorMask, sep);
    t[12] = FormatMask(est.eqmTn, kErrorMask, sep);
  }
  if (v == PlaneVariant::Rotation || v == PlaneVariant::Similarity || v == PlaneVariant::Affine) {
    t[13] = AngleText(est.eqmR, kAngleMask, sep);
  } else if (v == PlaneVariant::TranslationsRotation) {
    t[13] = AngleText(est.eqmR, kAngleErrorMask3, sep);
  }
  if (v == PlaneVariant::TranslationsScale || v == PlaneVariant::Similarity) {
    t[14] = FormatMask(est.eqmS, kScaleMask, sep);
  }
  if (v == PlaneVariant::Affine) {
    t[15] = FormatMask(est.eqmSe, kScaleMask, sep);
    t[16] = FormatMask(est.eqmSn, kScaleMask, sep);
  }
}

}  // namespace

bool PlaneVariantFromNumber(long number, PlaneVariant& variant) {
  if (number < 0 || number >= kPlaneVariantCount) return false;
  variant = static_cast<PlaneVariant>(number);
  return true;
}

int PlaneParameterCount(PlaneVariant variant) {
  static constexpr int kCount[] = {1, 2, 3, 3, 4, 5};
  return kCount[static_cast<int>(variant)];
}

const char* PlaneVariantCaption(PlaneVariant variant) {
  static constexpr const char* kCaption[] = {
      "1 parametro (R)",           "2 parametri (Tn, Te)",       "3 parametri (Tn, Te, S)",
      "3 parametri (Tn, Te, R)",   "4 parametri (Tn, Te, R, S)", "5 parametri (Tn, Te, R, Sn, Se)"};
  return kCaption[static_cast<int>(variant)];
}

const char* PlaneVariantKind(PlaneVariant variant) {
  static constexpr const char* kKind[] = {"Rigida", "Rigida", "Conforme", "Rigida", "Conforme", "Affine"};
  return kKind[static_cast<int>(variant)];
}

const char* PlaneReportHeading(PlaneVariant variant) {
  static constexpr const char* kHeading[] = {"SOLUZIONE CON SOLA ROTAZIONE",
                                             "SOLUZIONE CON 2 TRASLAZIONI",
                                             "SOLUZIONE CON 2 TRASLAZIONI E FATTORE DI SCALA",
                                             "SOLUZIONE CON 2 TRASLAZIONI E ROTAZIONE",
                                             "SOLUZIONE CON 4 PARAMETRI",
                                             "SOLUZIONE CON 5 PARAMETRI"};
  return kHeading[static_cast<int>(variant)];
}

bool PlaneCorrectionsConverged(PlaneVariant variant, const NormalVector& x) {
  auto within = [&](int first, int last, double threshold) {
    for (int j = first; j <= last; ++j) {
      if (!(std::fabs(x[j]) <= threshold)) return false;  // a NaN never converges
    }
    return true;
  };
  switch (variant) {
    case PlaneVariant::Rotation: return within(1, 1, 0.00001);
    case PlaneVariant::Translations: return true;
    case PlaneVariant::TranslationsScale:
    case PlaneVariant::TranslationsRotation: return within(3, 3, 0.000001);
    case PlaneVariant::Similarity: return within(3, 4, 0.000001);
    case PlaneVariant::Affine: return within(3, 5, 0.000001);
  }
  return false;
}

double PlainArctangent(double num, double den) {
  if (den == 0.0) {
    if (num > 0) return kPi / 2;
    if (num < 0) return -kPi / 2;
    return 0.0;
  }
  return std::atan(num / den);
}

bool EstimatePlaneParameters(const std::vector<PlaneDoublePoint>& table, PlaneVariant variant,
                             char sep, MessageSink& sink, PlaneEstimate& result) {
  PlaneEstimate est;
  est.variant = variant;
  est.nPar = PlaneParameterCount(variant);
  est.nRead = static_cast<long>(table.size());
  const int nPar = est.nPar;

  // 1. Number of equations: two per used point.
  for (const PlaneDoublePoint& p : table) {
    if (p.flag == 1) ++est.nUsed;
  }
  est.nEq = 2 * est.nUsed;
  if (est.nEq < nPar) {
    sink.Warning({"NUMERO DELLE EQUAZIONI INSUFFICIENTI",
                  "PER STIMARE I " + NumberText(nPar) + " PARAMERI RICHIESTI"});
    return false;
  }
  if (est.nEq == nPar) {
    sink.Information({"SISTEMA ISODETERMINATO, IL CALCOLO PROSEGUIRA'", "SENZA LA STIMA DEGLI ERRORI"});
    est.isodetermined = true;
  }

  // 2. Means of the used points; reduced coordinates of every entry.
  Means m;
  for (const PlaneDoublePoint& p : table) {
    if (p.flag != 1) continue;
    m.n += p.north;
    m.e += p.east;
    m.arrN += p.arrivalNorth;
    m.arrE += p.arrivalEast;
  }
  const double used = static_cast<double>(est.nUsed);
  m.n /= used;
  m.e /= used;
  m.arrN /= used;
  m.arrE /= used;
  est.meanN = m.n;
  est.meanE = m.e;
  est.meanArrivalN = m.arrN;
  est.meanArrivalE = m.arrE;

  // Coordinates the rows work on: reduced, or as read in variant 0.
  const bool reduced = variant != PlaneVariant::Rotation;
  auto coords = [&](const PlaneDoublePoint& p, double& n, double& e, double& n2, double& e2) {
    if (reduced) {
      n = p.north - m.n;
      e = p.east - m.e;
      n2 = p.arrivalNorth - m.arrN;
      e2 = p.arrivalEast - m.arrE;
    } else {
      n = p.north;
      e = p.east;
      n2 = p.arrivalNorth;
      e2 = p.arrivalEast;
    }
  };

  // 3. Starting values. The starting rotation is the difference of the plain
  // arctangents (not four-quadrant angles) of one line in both systems.
  Values v;
  std::size_t first = 0;
  while (table[first].flag != 1) ++first;
  if (reduced) {
    double n, e, n2, e2;
    coords(table[first], n, e, n2, e2);
    v.r = PlainArctangent(e2, n2) - PlainArctangent(e, n);
  } else {
    // The line between the first two used points; with one used point the
    // origin (entry 0, zero in both systems) takes the place of the second.
    PlaneDoublePoint origin;
    const PlaneDoublePoint* second = &origin;
    for (std::size_t i = first + 1; i < table.size(); ++i) {
      if (table[i].flag == 1) {
        second = &table[i];
        break;
      }
    }
    const PlaneDoublePoint& p = table[first];
    v.r = PlainArctangent(second->arrivalEast - p.arrivalEast, second->arrivalNorth - p.arrivalNorth) -
          PlainArctangent(second->east - p.east, second->north - p.north);
  }
  if (variant == PlaneVariant::Translations || variant == PlaneVariant::TranslationsScale) v.r = 0;

  // 4. Passes.
  std::vector<Row> rows(2 * table.size());
  NormalMatrix a{};
  NormalVector x{};
  for (int k = 0;; ++k) {
    for (int i = 1; i <= nPar; ++i) {
      for (int j = 1; j <= nPar; ++j) a[i][j] = 0;
    }
    NormalVector b{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      double n, e, n2, e2;
      coords(table[i], n, e, n2, e2);
      BuildRows(variant, v, n, e, n2, e2, rows[2 * i], rows[2 * i + 1]);
      if (table[i].flag != 1) continue;
      // The known term enters with its sign turned: l is computed minus observed.
      for (const Row* row : {&rows[2 * i], &rows[2 * i + 1]}) AddObservation(nPar, row->a, -row->l, a, b);
    }
    if (!RISOLVE_GAUSS(nPar, a, b, est.nEq, x, sink)) return false;
    Update(variant, x, m, v);
    est.passes = k + 1;
    if (variant == PlaneVariant::Translations) break;
    if (k > kLastPass) {
      if (variant == PlaneVariant::Rotation) {
        sink.Warning({"I SISTEMI CONFRONTATI RISULTANO", "ECCESSIVAMENTE DISTANTI PER UNA SOLUZIONE",
                      "CON LA SOLA ROTAZIONE, PROVARE AD AUMENTARE", "IL NUMERO DEI PARAMETRI"});
      } else {
        sink.Warning({"SOLUZIONE NON CONVERGENTE", "VERIFICARE LA CORRETTEZZA DEI DATI"});
      }
      return false;
    }
    if (PlaneCorrectionsConverged(variant, x)) break;
  }

  // Final values as the variant defines them.
  est.r = v.r;
  est.tn = v.tn;
  est.te = v.te;
  switch (variant) {
    case PlaneVariant::Rotation: est.s = est.sn = est.se = 1; break;
    case PlaneVariant::Translations: est.r = 0; est.s = est.sn = est.se = 1; break;
    case PlaneVariant::TranslationsScale: est.r = 0; est.s = est.sn = est.se = v.s; break;
    case PlaneVariant::TranslationsRotation: est.s = est.sn = est.se = 1; break;
    case PlaneVariant::Similarity: est.s = est.sn = est.se = v.s; break;
    case PlaneVariant::Affine: est.s = 1; est.sn = v.sn; est.se = v.se; break;
  }
  // Coordinates beyond the range of the computation give no usable solution.
  for (double value : {est.r, est.tn, est.te, est.s, est.sn, est.se}) {
    if (!std::isfinite(value)) {
      sink.Warning({"SOLUZIONE NON CONVERGENTE", "VERIFICARE LA CORRETTEZZA DEI DATI"});
      return false;
    }
  }
  FormatValues(variant, v, sep, est.texts);

  if (!est.isodetermined) {
    // 5. Residuals to first order from the rows of the last pass and its
    // solution: v = sum a_j x_j + l (computed minus observed).
    est.residuals.resize(table.size());
    double sum = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      double vv[2];
      for (int r = 0; r < 2; ++r) {
        const Row& row = rows[2 * i + r];
        double t = row.l;
        for (int j = 1; j <= nPar; ++j) t += row.a[j] * x[j];
        vv[r] = t;
        if (table[i].flag == 1) sum += t * t;
      }
      est.residuals[i] = {-vv[0], -vv[1]};
    }
    est.sigma0 = std::sqrt(sum / static_cast<double>(est.nEq - nPar));

    // 6. Cofactor matrix: column j solves the normal matrix against the unit vector j.
    if (!CofactorMatrix(nPar, a, est.nEq, est.q, sink)) return false;
    MeanSquareErrors(est);
    // Coordinates so large that their squares overflow leave sigma0, the
    // e.q.m. or a residual infinite or undefined: no usable result.
    bool finite = std::isfinite(est.sigma0);
    for (double e : {est.eqmTn, est.eqmTe, est.eqmR, est.eqmS, est.eqmSn, est.eqmSe}) {
      finite = finite && std::isfinite(e);
    }
    for (const PlaneResidual& r : est.residuals) finite = finite && std::isfinite(r.north) && std::isfinite(r.east);
    if (!finite) {
      sink.Warning({"SOLUZIONE NON CONVERGENTE", "VERIFICARE LA CORRETTEZZA DEI DATI"});
      return false;
    }
    FormatErrors(est, sep);
  }
  est.equations.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ObservationEquation& eq = est.equations[i];
    eq.a = rows[i].a;
    eq.used = table[i / 2].flag == 1;
    if (!est.isodetermined) eq.residual = i % 2 == 0 ? est.residuals[i / 2].north : est.residuals[i / 2].east;
  }
  result = std::move(est);
  return true;
}

}  // namespace prisk
