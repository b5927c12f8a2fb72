/*
 * Turns the diagnostics of an estimation into a fixed-width text file, a workbook filled cell by
 * cell, and a JSON document, and also builds the snooping summary message, the diagnostics file
 * path and the checks against clashing paths. The text and workbook writers walk the same
 * sequence: heading and file names, settings and the global test, one row per component of each
 * point, the exclusions when snooping was asked, and the covariance and correlation matrices when
 * present. Each component row finds its test through its equation index into statistics.equations.
 * Literal Italian text is UTF-8 and becomes CP1252 in text lines, while point identifiers go into
 * the text as stored and are turned to UTF-8 by DisplayedId for the workbook, JSON and message.
 * AppendDiagnosticsFiles picks text or workbook by file kind and adds the JSON file when a path is
 * given.
 */
#include "adjustment/diagnostics_files.hpp"

#include <cmath>
#include <type_traits>
#include <utility>

#include "datafiles/formatting.hpp"
#include "datafiles/json_writer.hpp"
#include "datafiles/text_encoding.hpp"
#include "shell/paths.hpp"

namespace prisk {
namespace {

// Masks handed to FormatMask for the text file only; the workbook gets raw numbers, and JSON gets
// them through JsonWriter.
constexpr const char* kMetresMask = "#####0.000";
constexpr const char* kRedundancyMask = "0.000";
constexpr const char* kTestMask = "###0.00";
constexpr const char* kCriticalMask = "##0.0000";
constexpr const char* kCorrelationMask = "#0.0000";

// UTF-8 literal text to the bytes of a written line.
std::string W(std::string_view utf8) { return Utf8ToCp1252(utf8); }

// Baarda's w when the thresholds were set for it; any other test is described as Pope's tau.
std::string TestName(const AdjustmentStatistics& s) {
  return s.thresholds.test == OutlierTest::BaardaW ? "w di Baarda (sigma a priori)"
                                                    : "tau di Pope (sigma0 stimato dai residui)";
}

// Why snooping stopped, one sentence around the identifier `id` (given in
// the encoding of the text it goes into), as UTF-8 parts before and after
// it; both empty when snooping was not asked.
std::pair<std::string, std::string> SnoopEndParts(const EstimationDiagnostics& d) {
  switch (d.snoopEnd) {
    case SnoopEnd::NotAsked: return {};
    case SnoopEnd::NoSuspect: return {"Ricerca conclusa: nessun residuo oltre il valore critico.", ""};
    case SnoopEnd::RedundancyExhausted:
      return {"Ricerca interrotta al punto ", ": senza di esso la ridondanza si annullerebbe."};
    case SnoopEnd::EstimationFailed:
      return {"Ricerca interrotta al punto ", ": senza di esso il calcolo non è possibile."};
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

std::string Heading(const EstimationDiagnostics& d) {
  return d.spatial ? "DIAGNOSTICA DELLA TRASFORMAZIONE SPAZIALE" : "DIAGNOSTICA DELLA TRASFORMAZIONE PIANA";
}

// A note that stands in place of the tests (UTF-8), empty when they were made.
std::string NoTestNote(const AdjustmentStatistics& s) {
  // Order matters. A missing sigma0 (redundancy 0) is reported first. Only when sigma0 exists does
  // a test that cannot be made get the tau note with the redundancy.
  if (!s.sigma0) return "Sistema isodeterminato (ridondanza 0): nessun test è possibile.";
  if (!s.thresholds.possible)
    return "Con ridondanza " + std::to_string(s.redundancy) +
           " il test tau non è possibile: indicare il sigma a priori.";
  return {};
}

// Pairs each label with the unit at the same index, so parameterUnits needs at least as many
// entries as the labels. For example, labels {"A", "B"} with units {"m", ""} give "A in m, B
// numero puro".
std::string UnitsText(const EstimationDiagnostics& d) {
  std::string t;
  for (std::size_t k = 0; k < d.parameterLabels.size(); ++k) {
    if (k > 0) t += ", ";
    const std::string& unit = d.parameterUnits[k];
    t += d.parameterLabels[k] + " " + (unit.empty() ? "numero puro" : "in " + unit);
  }
  return t;
}

// --- plain text ---------------------------------------------------------------

struct TextBuilder {
  // The decimal separator used by every number written through this builder.
  char sep;
  std::vector<std::string> lines;

  // Only for UTF-8 text: the names in DiagnosticsLines go through here, so they are taken as
  // UTF-8, while identifiers already in file encoding are pushed directly.
  void Line(std::string_view utf8) { lines.push_back(W(utf8)); }
  // A blank line is two spaces, not an empty string.
  void Blank() { lines.push_back("  "); }
  // The label is padded to 40 columns, so every value starts in the same column.
  void Setting(std::string_view label, const std::string& value) {
    lines.push_back(PadRight(W(label), 40) + value);
  }
  std::string Metres(double v) const { return FormatMask(v, kMetresMask, sep); }
};

// When the global test is absent, the note depends on sigma0: no sigma0 means an isodetermined
// system; otherwise the a-priori sigma was missing.
void SettingsLines(const EstimationDiagnostics& d, TextBuilder& t) {
  const AdjustmentStatistics& s = d.statistics;
  const char sep = t.sep;
  t.Line("IMPOSTAZIONI");
  t.Setting("Test dei residui:", W(TestName(s)));
  t.Setting("Sigma a priori di una coordinata:",
            s.settings.sigmaApriori ? t.Metres(*s.settings.sigmaApriori) + " m" : W("non indicato"));
  t.Setting("Livello di significatività (alfa):", GeneralNumberText(s.settings.alpha, sep));
  t.Setting("Potenza del test (beta):", GeneralNumberText(s.settings.power, sep));
  t.Setting("Ridondanza:", std::to_string(s.redundancy));
  // The label is still written when sigma0 is missing, with an empty value.
  t.Setting("Errore medio dell'unità di peso:", s.sigma0 ? t.Metres(*s.sigma0) + " m" : std::string());
  if (s.thresholds.possible) {
    t.Setting("Valore critico del test:", FormatMask(s.thresholds.critical, kCriticalMask, sep));
    t.Setting("Parametro di non centralità (delta0):", FormatMask(s.thresholds.delta0, kCriticalMask, sep));
  }
  const std::string note = NoTestNote(s);
  if (!note.empty()) t.Line(note);
  t.Blank();
  t.Line("TEST GLOBALE DEL MODELLO");
  if (s.global) {
    t.Setting("Statistica (m-n)*sigma0^2/sigma^2:", FormatMask(s.global->statistic, "#######0.0000", sep));
    t.Setting("Valore critico chi^2(1-alfa; m-n):", FormatMask(s.global->critical, "#######0.0000", sep));
    t.Setting("Esito:", s.global->passed ? "SUPERATO" : "NON SUPERATO");
  } else if (!s.sigma0) {
    t.Line("Non eseguito: sistema isodeterminato.");
  } else {
    t.Line("Non eseguito: sigma a priori non indicato.");
  }
}

// Fixed widths: id 10, axis 7, code 4, use 11, residual 12, r 8, test 10, MDB 12, external 14. A
// missing number becomes blanks of the full width, so later columns stay aligned. SOSPETTO wins
// over NON CONTROLLATA when both flags are set.
std::string ComponentLine(const EstimationDiagnostics& d, const DiagnosticsPoint& p, const DiagnosticsComponent& c,
                          char sep) {
  const EquationTest& e = d.statistics.equations[c.equation];
  auto cell = [&](MaybeNumber v, const char* mask, std::size_t width) {
    return PadLeft(v ? FormatMask(*v, mask, sep) : std::string(), width);
  };
  std::string line = PadRight(p.id, 10) + PadRight(AxisName(c.axis), 7) + PadLeft(std::to_string(p.code), 4);
  line += PadLeft(e.used ? "calcolo" : "controllo", 11);
  line += cell(e.residual, kMetresMask, 12);
  line += cell(e.redundancy, kRedundancyMask, 8);
  line += cell(e.w, kTestMask, 10);
  line += cell(e.mdb, kMetresMask, 12);
  std::string external;
  // The external ratio is followed by the label indexed by externalParameter, which must be a
  // valid index into parameterLabels.
  if (e.externalRatio)
    external = FormatMask(*e.externalRatio, kTestMask, sep) + " " +
               PadRight(d.parameterLabels[static_cast<std::size_t>(e.externalParameter)], 2);
  line += PadLeft(external, 14);
  if (e.suspect) {
    line += "   SOSPETTO";
  } else if (e.uncontrolled) {
    line += "   NON CONTROLLATA";
  }
  return line;
}

// The header holds every label, then one row per matrix row headed by that row's label, so m needs
// no more rows than there are labels. Correlations use width 10 and a fixed mask; covariances use
// width 23 and the general number form.
void MatrixLines(const EstimationDiagnostics& d, const std::vector<std::vector<double>>& m, bool correlation,
                 TextBuilder& t) {
  const std::size_t width = correlation ? 10 : 23;
  std::string head = PadRight("", 4);
  for (const std::string& label : d.parameterLabels) head += PadLeft(label, width);
  t.lines.push_back(head);
  for (std::size_t i = 0; i < m.size(); ++i) {
    std::string line = PadRight(d.parameterLabels[i], 4);
    for (double v : m[i])
      line += PadLeft(correlation ? FormatMask(v, kCorrelationMask, t.sep) : GeneralNumberText(v, t.sep), width);
    t.lines.push_back(line);
  }
}

}  // namespace

// Any axis character other than 'N' and 'E' is named Quota.
std::string AxisName(char axis) {
  switch (axis) {
    case 'N': return "Nord";
    case 'E': return "Est";
    default: return "Quota";
  }
}

// Identifiers stored in CP1252 are converted for the UTF-8 outputs; otherwise they are returned
// unchanged.
std::string DisplayedId(const EstimationDiagnostics& d, const std::string& id) {
  return d.idsAreCp1252 ? Cp1252ToUtf8(id) : id;
}

// Only a dot in the last path component counts as an extension. For example, "a.b/rep" gives
// "a.b/rep_diagnostica.txt", and "out/rep.XLS" with Excel gives "out/rep_diagnostica.xls". Any
// other ending, or none, with Excel gives .xlsx.
std::string DiagnosticsFilePath(const std::string& reportPath, FileKind kind) {
  const std::size_t slash = reportPath.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t point = reportPath.rfind('.');
  const bool hasExtension = point != std::string::npos && point >= nameStart;
  const std::string stem = hasExtension ? reportPath.substr(0, point) : reportPath;
  std::string extension = ".txt";
  if (kind == FileKind::Excel) {
    std::string ending = hasExtension ? reportPath.substr(point) : std::string();
    // ASCII-only lowercasing, so ".XLS" also keeps the older format.
    for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    extension = ending == ".xls" ? ".xls" : ".xlsx";
  }
  return stem + "_diagnostica" + extension;
}

// Empty outputs and empty other paths are skipped. The first clash found stops the check with a
// warning whose first part names the other file, and false is returned. The JSON path is also
// compared with the diagnostics path.
bool CheckDiagnosticsPaths(const std::string& data, const std::string& report, const std::string& parameters,
                           const std::string& diagnostics, const std::string& json, MessageSink& sink) {
  struct Named {
    const std::string* path;
    const char* first;
  };
  const Named others[] = {{&data, "IL FILE DEI DATI E QUELLO  "},
                          {&report, "IL FILE DEI RISULTATI E QUELLO  "},
                          {&parameters, "IL FILE DEI PARAMETRI E QUELLO  "}};
  for (const std::string* output : {&diagnostics, &json}) {
    if (output->empty()) continue;
    for (const Named& other : others) {
      if (!other.path->empty() && SameFile(*output, *other.path)) {
        sink.Warning({other.first, "DELLA DIAGNOSTICA SONO LO STESSO"});
        return false;
      }
    }
  }
  if (!json.empty() && SameFile(json, diagnostics)) {
    sink.Warning({"IL FILE DELLA DIAGNOSTICA E QUELLO  ", "DELLA DIAGNOSTICA JSON SONO LO STESSO"});
    return false;
  }
  return true;
}

// One line per exclusion, in exclusion order, with the test named W or TAU by the thresholds. Stop
// lines are added only for the two interrupted endings; NoSuspect and NotAsked add none.
Message SnoopMessage(const EstimationDiagnostics& d, char sep) {
  Message m;
  m.icon = MessageIcon::Information;
  m.lines = {"RICERCA DEGLI ERRORI GROSSOLANI",
             "PUNTI ESCLUSI:  " + NumberText(static_cast<double>(d.excluded.size()))};
  const char* name = d.statistics.thresholds.test == OutlierTest::BaardaW ? "W" : "TAU";
  for (const Exclusion& x : d.excluded) {
    const std::string axis = x.axis == 'N' ? "NORD" : (x.axis == 'E' ? "EST" : "QUOTA");
    m.lines.push_back(DisplayedId(d, x.id) + "  COMPONENTE " + axis + "  " + name + " = " +
                      FormatMask(x.w, "###0.00", sep));
  }
  if (d.snoopEnd == SnoopEnd::RedundancyExhausted) {
    m.lines.push_back("RICERCA INTERROTTA AL PUNTO " + DisplayedId(d, d.snoopStopId) + ":");
    m.lines.push_back("SENZA DI ESSO LA RIDONDANZA SI ANNULLEREBBE");
  } else if (d.snoopEnd == SnoopEnd::EstimationFailed) {
    m.lines.push_back("RICERCA INTERROTTA AL PUNTO " + DisplayedId(d, d.snoopStopId) + ":");
    m.lines.push_back("SENZA DI ESSO IL CALCOLO NON E' POSSIBILE");
  }
  return m;
}

std::vector<std::string> DiagnosticsLines(const EstimationDiagnostics& d, const DiagnosticsNames& names,
                                          char decimalSeparator) {
  TextBuilder t{decimalSeparator, {}};
  const AdjustmentStatistics& s = d.statistics;
  // Room for about three lines per point plus the fixed lines; it only saves regrowth of the
  // vector.
  t.lines.reserve(d.points.size() * 3 + 60);
  t.Line(Heading(d));
  t.Blank();
  t.Line("File dati:               " + names.data);
  t.Line("File report:             " + names.report);
  t.Blank();
  SettingsLines(d, t);
  t.Blank();
  t.Blank();
  t.Line("RESIDUI, NUMERI DI RIDONDANZA, TEST E AFFIDABILITA' (metri)");
  t.Line("Residuo: osservato meno calcolato; r: numero di ridondanza; MDB: minimo errore rilevabile;");
  t.Line("Aff. esterna: effetto massimo di un errore pari all'MDB sui parametri, in e.q.m. del parametro.");
  t.Blank();
  // The header is built in UTF-8 and converted as a whole; its test column says w or tau to match
  // the rows.
  t.lines.push_back(W(PadRight(" Punto", 10) + PadRight("Comp.", 7) + PadLeft("Cod.", 4) + PadLeft("Uso", 11) +
                      PadLeft("Residuo", 12) + PadLeft("r", 8) +
                      PadLeft(s.thresholds.test == OutlierTest::BaardaW ? "w" : "tau", 10) + PadLeft("MDB", 12) +
                      PadLeft("Aff. esterna", 14) + "   Esito"));
  for (const DiagnosticsPoint& p : d.points)
    for (const DiagnosticsComponent& c : p.components) t.lines.push_back(ComponentLine(d, p, c, t.sep));

  // The exclusion section appears only when snooping was asked, even if nothing was excluded.
  if (d.snoopEnd != SnoopEnd::NotAsked) {
    t.Blank();
    t.Blank();
    t.Line("PUNTI ESCLUSI DALLA RICERCA DEGLI ERRORI GROSSOLANI (in ordine di esclusione)");
    t.Blank();
    if (d.excluded.empty()) {
      t.Line("Nessun punto escluso.");
    } else {
      t.lines.push_back(W(PadRight(" Punto", 10) + PadRight("Comp.", 7) + PadLeft("Cod.", 4) +
                          PadLeft(s.thresholds.test == OutlierTest::BaardaW ? "w" : "tau", 10)));
      for (const Exclusion& x : d.excluded)
        t.lines.push_back(PadRight(x.id, 10) + W(PadRight(AxisName(x.axis), 7)) + PadLeft(std::to_string(x.code), 4) +
                          PadLeft(FormatMask(x.w, kTestMask, t.sep), 10));
    }
    // An empty after part means NoSuspect: the sentence stands alone with no identifier.
    const auto [before, after] = SnoopEndParts(d);
    // snoopStopId is not passed through W, because it is already in the file's encoding.
    t.lines.push_back(W(before) + (after.empty() ? std::string() : d.snoopStopId) + W(after));
  }

  // Both matrices are written only when the covariance is non-empty; the correlation is taken to
  // be filled alongside it.
  if (!s.covariance.empty()) {
    t.Blank();
    t.Blank();
    t.Line("MATRICE DI COVARIANZA DEI PARAMETRI");
    t.Line("Unità: " + UnitsText(d));
    if (!d.covarianceNote.empty()) t.Line(d.covarianceNote);
    t.Blank();
    MatrixLines(d, s.covariance, false, t);
    t.Blank();
    t.Line("MATRICE DI CORRELAZIONE DEI PARAMETRI");
    t.Blank();
    MatrixLines(d, s.correlation, true, t);
  }
  return t.lines;
}

// Labels go in column 1 and setting values in column 4 (file names in column 3). ++row before a
// write leaves a blank row. Numbers are written as numbers, not masked text, so no decimal
// separator is needed.
void WriteDiagnosticsWorkbook(const EstimationDiagnostics& d, const DiagnosticsNames& names, WorkbookWriter& book) {
  const AdjustmentStatistics& s = d.statistics;
  int row = 1;
  book.WriteText(row++, 1, Heading(d));
  book.WriteText(++row, 1, "File dati:");
  book.WriteText(row, 3, names.data);
  book.WriteText(++row, 1, "File report:");
  book.WriteText(row, 3, names.report);
  row += 2;
  book.WriteText(row++, 1, "IMPOSTAZIONI");
  // Generic: a double is written as a number, and anything else as text. That is why the
  // redundancy is cast to double, and why text options are wrapped as strings.
  auto setting = [&](const char* label, auto value) {
    book.WriteText(row, 1, label);
    if constexpr (std::is_same_v<decltype(value), double>) {
      book.WriteNumber(row, 4, value);
    } else {
      book.WriteText(row, 4, value);
    }
    ++row;
  };
  setting("Test dei residui:", TestName(s));
  if (s.settings.sigmaApriori) {
    setting("Sigma a priori di una coordinata (m):", *s.settings.sigmaApriori);
  } else {
    setting("Sigma a priori di una coordinata (m):", std::string("non indicato"));
  }
  setting("Livello di significatività (alfa):", s.settings.alpha);
  setting("Potenza del test (beta):", s.settings.power);
  setting("Ridondanza:", static_cast<double>(s.redundancy));
  if (s.sigma0) setting("Errore medio dell'unità di peso (m):", *s.sigma0);
  if (s.thresholds.possible) {
    setting("Valore critico del test:", s.thresholds.critical);
    setting("Parametro di non centralità (delta0):", s.thresholds.delta0);
  }
  const std::string note = NoTestNote(s);
  if (!note.empty()) book.WriteText(row++, 1, note);
  ++row;
  book.WriteText(row++, 1, "TEST GLOBALE DEL MODELLO");
  if (s.global) {
    setting("Statistica (m-n)*sigma0^2/sigma^2:", s.global->statistic);
    setting("Valore critico chi^2(1-alfa; m-n):", s.global->critical);
    setting("Esito:", std::string(s.global->passed ? "SUPERATO" : "NON SUPERATO"));
  } else {
    book.WriteText(row++, 1, s.sigma0 ? "Non eseguito: sigma a priori non indicato."
                                      : "Non eseguito: sistema isodeterminato.");
  }

  row += 1;
  book.WriteText(row++, 1, "RESIDUI, NUMERI DI RIDONDANZA, TEST E AFFIDABILITA' (metri)");
  // Eleven columns. Columns 5 to 9 take the five optional numbers in the order of values below,
  // and a missing one leaves its cell empty. Column 10 holds the parameter label of the external
  // ratio, and column 11 the verdict.
  const char* heads[] = {"Punto", "Comp.", "Cod.", "Uso", "Residuo", "r",
                         s.thresholds.test == OutlierTest::BaardaW ? "w" : "tau",
                         "MDB", "Aff. esterna", "Parametro", "Esito"};
  for (int c = 0; c < 11; ++c) book.WriteText(row, c + 1, heads[c]);
  ++row;
  for (const DiagnosticsPoint& p : d.points) {
    for (const DiagnosticsComponent& c : p.components) {
      const EquationTest& e = s.equations[c.equation];
      book.WriteText(row, 1, DisplayedId(d, p.id));
      book.WriteText(row, 2, AxisName(c.axis));
      book.WriteNumber(row, 3, p.code);
      book.WriteText(row, 4, e.used ? "calcolo" : "controllo");
      const MaybeNumber values[] = {e.residual, e.redundancy, e.w, e.mdb, e.externalRatio};
      for (int k = 0; k < 5; ++k)
        if (values[k]) book.WriteNumber(row, 5 + k, *values[k]);
      if (e.externalRatio)
        book.WriteText(row, 10, d.parameterLabels[static_cast<std::size_t>(e.externalParameter)]);
      if (e.suspect) {
        book.WriteText(row, 11, "SOSPETTO");
      } else if (e.uncontrolled) {
        book.WriteText(row, 11, "NON CONTROLLATA");
      }
      ++row;
    }
  }

  if (d.snoopEnd != SnoopEnd::NotAsked) {
    ++row;
    book.WriteText(row++, 1, "PUNTI ESCLUSI DALLA RICERCA DEGLI ERRORI GROSSOLANI (in ordine di esclusione)");
    if (d.excluded.empty()) {
      book.WriteText(row++, 1, "Nessun punto escluso.");
    } else {
      const char* excludedHeads[] = {"Punto", "Comp.", "Cod.",
                                     s.thresholds.test == OutlierTest::BaardaW ? "w" : "tau"};
      for (int c = 0; c < 4; ++c) book.WriteText(row, c + 1, excludedHeads[c]);
      ++row;
      for (const Exclusion& x : d.excluded) {
        book.WriteText(row, 1, DisplayedId(d, x.id));
        book.WriteText(row, 2, AxisName(x.axis));
        book.WriteNumber(row, 3, x.code);
        book.WriteNumber(row, 4, x.w);
        ++row;
      }
    }
    const auto [before, after] = SnoopEndParts(d);
    // Unlike the text file, the stop identifier here goes through DisplayedId, because workbook
    // text is UTF-8.
    book.WriteText(row++, 1, before + (after.empty() ? std::string() : DisplayedId(d, d.snoopStopId)) + after);
  }

  // Without a covariance, neither matrix is written.
  if (s.covariance.empty()) return;
  // Pass 0 writes the covariance with its units and note; pass 1 writes the correlation without
  // them. Each pass puts the labels across from column 2 and down column 1.
  for (int pass = 0; pass < 2; ++pass) {
    const bool correlation = pass == 1;
    ++row;
    book.WriteText(row++, 1, correlation ? "MATRICE DI CORRELAZIONE DEI PARAMETRI" : "MATRICE DI COVARIANZA DEI PARAMETRI");
    if (!correlation) {
      book.WriteText(row++, 1, "Unità: " + UnitsText(d));
      if (!d.covarianceNote.empty()) book.WriteText(row++, 1, d.covarianceNote);
    }
    const auto& m = correlation ? s.correlation : s.covariance;
    for (std::size_t k = 0; k < d.parameterLabels.size(); ++k)
      book.WriteText(row, static_cast<int>(k) + 2, d.parameterLabels[k]);
    ++row;
    for (std::size_t i = 0; i < m.size(); ++i, ++row) {
      book.WriteText(row, 1, d.parameterLabels[i]);
      for (std::size_t j = 0; j < m[i].size(); ++j) book.WriteNumber(row, static_cast<int>(j) + 2, m[i][j]);
    }
  }
}

// Keys come in a fixed order. Missing numbers become null, an empty matrix becomes null, and
// critical_value is null when no threshold is possible. The "w" key holds the test value whichever
// test was used; "test" says which.
std::vector<std::string> DiagnosticsJsonLines(const EstimationDiagnostics& d) {
  const AdjustmentStatistics& s = d.statistics;
  JsonWriter json;
  auto optional = [&](MaybeNumber v) {
    if (v) {
      json.Number(*v);
    } else {
      json.Null();
    }
  };
  auto matrix = [&](const std::vector<std::vector<double>>& m) {
    if (m.empty()) {
      json.Null();
      return;
    }
    json.BeginArray();
    for (const std::vector<double>& line : m) {
      json.BeginArray(true);
      for (double v : line) json.Number(v);
      json.EndArray();
    }
    json.EndArray();
  };
  auto axis = [&](char a) { json.String(std::string(1, a)); };

  json.BeginObject();
  json.Key("test");
  json.String(s.thresholds.test == OutlierTest::BaardaW ? "w" : "tau");
  json.Key("alpha");
  json.Number(s.settings.alpha);
  json.Key("beta");
  json.Number(s.settings.power);
  json.Key("sigma0");
  optional(s.sigma0);
  json.Key("sigma_apriori");
  optional(s.settings.sigmaApriori);
  json.Key("redundancy");
  json.Integer(s.redundancy);
  json.Key("global_test");
  if (s.global) {
    json.BeginObject(true);
    json.Key("statistic");
    json.Number(s.global->statistic);
    json.Key("critical");
    json.Number(s.global->critical);
    json.Key("passed");
    json.Bool(s.global->passed);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("critical_value");
  optional(s.thresholds.possible ? std::optional<double>(s.thresholds.critical) : std::nullopt);

  json.Key("points");
  json.BeginArray();
  for (const DiagnosticsPoint& p : d.points) {
    json.BeginObject();
    json.Key("id");
    json.String(DisplayedId(d, p.id));
    json.Key("code");
    json.Integer(p.code);
    json.Key("components");
    json.BeginArray();
    for (const DiagnosticsComponent& c : p.components) {
      const EquationTest& e = s.equations[c.equation];
      json.BeginObject(true);
      json.Key("axis");
      axis(c.axis);
      json.Key("used");
      json.Bool(e.used);
      json.Key("residual");
      optional(e.residual);
      json.Key("redundancy_number");
      optional(e.redundancy);
      json.Key("w");
      optional(e.w);
      json.Key("mdb");
      optional(e.mdb);
      json.Key("external_reliability");
      if (e.externalRatio) {
        json.BeginObject(true);
        json.Key("parameter");
        json.String(d.parameterLabels[static_cast<std::size_t>(e.externalParameter)]);
        json.Key("effect");
        optional(e.externalEffect);
        json.Key("ratio");
        json.Number(*e.externalRatio);
        json.EndObject();
      } else {
        json.Null();
      }
      json.Key("uncontrolled");
      json.Bool(e.uncontrolled);
      json.Key("suspect");
      json.Bool(e.suspect);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();

  json.Key("parameters");
  json.BeginArray(true);
  for (const std::string& label : d.parameterLabels) json.String(label);
  json.EndArray();
  json.Key("covariance");
  matrix(s.covariance);
  json.Key("correlation");
  matrix(s.correlation);
  // "excluded" lists only the identifiers, and "exclusions" adds axis and test value; both follow
  // exclusion order.
  json.Key("excluded");
  json.BeginArray(true);
  for (const Exclusion& x : d.excluded) json.String(DisplayedId(d, x.id));
  json.EndArray();
  json.Key("exclusions");
  json.BeginArray();
  for (const Exclusion& x : d.excluded) {
    json.BeginObject(true);
    json.Key("id");
    json.String(DisplayedId(d, x.id));
    json.Key("axis");
    axis(x.axis);
    json.Key("w");
    json.Number(x.w);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Lines();
}

// Text lines are built at once. A workbook is filled later through the stored lambda, which keeps
// diagnostics by reference and names by copy, so the diagnostics must outlive the file list until
// it is written. When a path is given, JSON is always plain text, appended after the diagnostics
// file.
void AppendDiagnosticsFiles(std::vector<OutputFile>& files, const EstimationDiagnostics& diagnostics,
                            const DiagnosticsNames& names, const std::string& reportPath, FileKind kind,
                            char decimalSeparator, const std::string& jsonPath) {
  OutputFile file(DiagnosticsFilePath(reportPath, kind), kind);
  if (kind == FileKind::Ascii)
    file.lines = DiagnosticsLines(diagnostics, names, decimalSeparator);
  else
    file.fill = [&diagnostics, names](WorkbookWriter& book) { WriteDiagnosticsWorkbook(diagnostics, names, book); };
  files.push_back(std::move(file));
  if (!jsonPath.empty()) {
    OutputFile json(jsonPath, FileKind::Ascii);
    json.lines = DiagnosticsJsonLines(diagnostics);
    files.push_back(std::move(json));
  }
}

}  // namespace prisk
