// Export of grid portions for PROJ (see grid_export.hpp).
//
// Formats:
//   NTv2: the Canadian "National Transformation version 2" grid shift file
//   as PROJ reads it (hgridshift): an overview header of 11 records and, per
//   sub-grid, a header of 11 records then GS_COUNT records of four float32
//   (latitude shift, longitude shift, their accuracies) and a closing "END"
//   record; every record 16 bytes (an 8-character key, then an int32 with 4
//   bytes of padding, a double or 8 characters).
//   GTX: the NOAA VDatum vertical grid (vgridshift): 4 big-endian doubles
//   (south latitude, west longitude, latitude and longitude steps, degrees),
//   2 big-endian int32 (rows, columns), then rows x columns big-endian float32.

#include "gridconv/grid_export.hpp"

#include <bit>
#include <cstdint>
#include <memory>
#include <string_view>

#include "datafiles/data_files.hpp"
#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"
#include "geodesy/ellipsoid.hpp"
#include "geodesy/system_definitions.hpp"
#include "gridconv/interpolation.hpp"
#include "gridconv/selection.hpp"
#include "shell/paths.hpp"
#include "shell/platform_files.hpp"

namespace prisk {
namespace {

// ---------------------------------------------------------------------------
// Bytes in a stated order, whatever the machine's.

void PutLittle(std::string& out, std::uint64_t bits, int bytes) {
  // Least significant byte first: 0x01020304 in 4 bytes gives 04 03 02 01.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
void PutBig(std::string& out, std::uint64_t bits, int bytes) {
  // Most significant byte first: 0x01020304 in 4 bytes gives 01 02 03 04.
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
// The IEEE bit patterns are passed on unchanged. The float overload puts its 32 bits in the low
// half, so writing 4 bytes emits exactly the float.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }
std::uint64_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// ---------------------------------------------------------------------------
// NTv2

// An 8-character field: cut or padded with blanks.
std::string Field8(std::string_view text) {
  // Longer text is cut to 8 characters and shorter text is padded with blanks: "END" gives "END"
  // and five blanks, and an empty value gives eight blanks.
  std::string f(text.substr(0, 8));
  f.resize(8, ' ');
  return f;
}

void RecordText(std::string& out, std::string_view key, std::string_view value) {
  out += Field8(key);
  out += Field8(value);
}
// The 4 bytes of padding after the int32 keep every record at 16 bytes.
void RecordInt(std::string& out, std::string_view key, std::int32_t value) {
  out += Field8(key);
  PutLittle(out, static_cast<std::uint32_t>(value), 4);
  PutLittle(out, 0, 4);
}
void RecordDouble(std::string& out, std::string_view key, double value) {
  out += Field8(key);
  PutLittle(out, Bits(value), 8);
}

struct Axes {
  double major, minor;  // metres
};

// The minor axis is worked out as b = a − a/invF, that is a(1 − f).
Axes AxesOf(int ellipsoidIndex) {
  const EllipsoidTableEntry& e = EllipsoidTable()[ellipsoidIndex];
  return {e.a, e.a - e.a / e.invF};
}

// One planimetric grid of a portion: nodes k = 1 + columns * row + column,
// row 0 the southernmost, corrections in decimal degrees.
struct PlanimetricGrid {
  const char* from;
  const char* to;
  int fromEllipsoid, toEllipsoid;
  double lat0, lon0;  // SW node, decimal degrees east of Greenwich
  const std::array<double, kMaxGridNodes + 1>& dLat;
  const std::array<double, kMaxGridNodes + 1>& dLon;
};

// One sub-grid per file, so NUM_FILE is 1. With GS_TYPE SECONDS every latitude, longitude, step
// and shift below is the degree value times 3600.
std::string NTv2Bytes(const PlanimetricGrid& g, const GridPortion& p, std::string_view subName) {
  const int rows = p.rows(), columns = p.columns;
  const Axes from = AxesOf(g.fromEllipsoid), to = AxesOf(g.toEllipsoid);
  std::string out;
  RecordInt(out, "NUM_OREC", 11);
  RecordInt(out, "NUM_SREC", 11);
  RecordInt(out, "NUM_FILE", 1);
  RecordText(out, "GS_TYPE", "SECONDS");
  RecordText(out, "VERSION", "NTv2.0");
  RecordText(out, "SYSTEM_F", g.from);
  RecordText(out, "SYSTEM_T", g.to);
  RecordDouble(out, "MAJOR_F", from.major);
  RecordDouble(out, "MINOR_F", from.minor);
  RecordDouble(out, "MAJOR_T", to.major);
  RecordDouble(out, "MINOR_T", to.minor);

  // Extent and steps in seconds, longitudes positive west.
  RecordText(out, "SUB_NAME", subName);
  RecordText(out, "PARENT", "NONE");
  RecordText(out, "CREATED", "");
  RecordText(out, "UPDATED", "");
  RecordDouble(out, "S_LAT", g.lat0 * 3600);
  RecordDouble(out, "N_LAT", (g.lat0 + (rows - 1) * kGridStepLat) * 3600);
  // NTv2 counts longitudes positive west, so both edges are negated. A grid spanning 12° to 12.5°
  // east gives W_LONG −43200 and E_LONG −45000.
  RecordDouble(out, "E_LONG", -(g.lon0 + (columns - 1) * kGridStepLon) * 3600);
  RecordDouble(out, "W_LONG", -g.lon0 * 3600);
  RecordDouble(out, "LAT_INC", kGridStepLat * 3600);
  RecordDouble(out, "LONG_INC", kGridStepLon * 3600);
  RecordInt(out, "GS_COUNT", rows * columns);
  // NTv2 lists nodes from the south-east corner, westward along each row and then row by row
  // northward. Hence columns run backward, and the longitude shift is negated to be positive west.
  // Accuracies are written as zero.
  for (int row = 0; row < rows; ++row) {
    for (int column = columns - 1; column >= 0; --column) {
      const auto k = static_cast<std::size_t>(1 + columns * row + column);
      PutLittle(out, Bits(static_cast<float>(g.dLat[k] * 3600)), 4);
      PutLittle(out, Bits(static_cast<float>(-g.dLon[k] * 3600)), 4);
      PutLittle(out, Bits(0.0f), 4);
      PutLittle(out, Bits(0.0f), 4);
    }
  }
  // The closing record after the last node.
  RecordText(out, "END", "");
  return out;
}

// ---------------------------------------------------------------------------
// GTX

// value(row, column) with row 0 the southernmost.
std::string GtxBytes(double south, double west, double stepLat, double stepLon, int rows, int columns,
                     const std::function<double(int, int)>& value) {
  // The header is 40 bytes (four doubles and two counts), followed by one float per node, rows
  // from the south and columns from the west. For 3 rows of 4 columns that makes 40 + 48 = 88
  // bytes.
  std::string out;
  for (double v : {south, west, stepLat, stepLon}) PutBig(out, Bits(v), 8);
  PutBig(out, static_cast<std::uint32_t>(rows), 4);
  PutBig(out, static_cast<std::uint32_t>(columns), 4);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) PutBig(out, Bits(static_cast<float>(value(row, column))), 4);
  }
  return out;
}

// The geoid is stored from the north: row 0 lies at geoidTopLat and the cells
// are found from it, so the south-west node of the file is counted down from it.
std::string GeoidGtx(const GridPortion& p) {
  // The file wants its rows from the south, so file row r reads stored row rows − 1 − r. With 4
  // rows, file row 0 reads stored row 3. Indices are 1-based like the node formula of the
  // planimetric grids.
  const int rows = p.geoidRows(), columns = p.geoidColumns;
  return GtxBytes(p.geoidTopLat - (rows - 1) * kGeoidStep, p.geoLon0, kGeoidStep, kGeoidStep, rows, columns,
                  [&](int row, int column) {
                    return p.geoid[static_cast<std::size_t>(1 + columns * (rows - 1 - row) + column)];
                  });
}

// Lies on the nodes of the ETRF89 to ETRF2000 grid: same origin, steps and southern-first row
// order as that NTv2 file, so no rows are flipped.
std::string HeightShiftGtx(const GridPortion& p) {
  const int columns = p.columns;
  return GtxBytes(p.etLat0, p.etLon0, kGridStepLat, kGridStepLon, p.rows(), columns, [&](int row, int column) {
    return p.e89E2000H[static_cast<std::size_t>(1 + columns * row + column)];
  });
}

// ---------------------------------------------------------------------------
// Names

bool IsNameCharacter(char c) {
  // Plain ASCII ranges, independent of locale. '_' is left out, but it is also the replacement, so
  // an underscore still stays an underscore.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The grids' names go into PROJ strings, where a blank ends a value and a
// comma separates grids, and into Windows-1252 text files: only ASCII
// letters, digits, '-' and '_' are kept.
std::string SafeStem(const std::string& fileName) {
  // Every other byte, including '.', a blank, a comma and each byte of a multi-byte UTF-8
  // character, becomes '_'.
  std::string stem = LastPathComponent(fileName);
  for (char& c : stem) {
    if (!IsNameCharacter(c)) c = '_';
  }
  // A name with no characters falls back to "griglia".
  return stem.empty() ? std::string("griglia") : stem;
}

struct PortionFiles {
  std::string roEd, roE89, e89E2000, heightShift, geoid;
};

// All five names hang on the one stem, so distinct stems (ExportFileStems) keep the files of
// different portions apart.
PortionFiles FilesOf(const std::string& stem) {
  return {stem + "_roma40_ed50.gsb", stem + "_roma40_etrf89.gsb", stem + "_etrf89_etrf2000.gsb",
          stem + "_etrf89_etrf2000_quote.gtx", stem + "_geoide.gtx"};
}

// ---------------------------------------------------------------------------
// Pipelines

// The steps of TRASFO (interpolation.hpp), each over the grids of every
// portion: R, E, T the planimetric grids forward or inverse, G the geoid
// (+: h = H + N, -: H = h - N), D the ETRF2000 height correction.
enum class Step { RFwd, RInv, EFwd, EInv, TFwd, TInv, GAdd, GSub, DAdd, DSub };

// Going by the grids used, 0 is ROMA40, 1 ED50, 2 ETRF89 and 3 ETRF2000. ETRF89 is the hub and
// adds no steps. The vertical steps sit at ETRF89 positions: the geoid is added after EFwd and
// removed before EInv; the ETRF2000 height correction is applied before TFwd and removed after
// TInv. For example, 3 to 0 gives TInv, DSub, GSub, EInv, and 1 to 3 gives RInv, EFwd, GAdd, DAdd,
// TFwd.
std::vector<Step> ChainSteps(int from, int to) {
  // Between ROMA40 and ED50 one grid step, heights passed through.
  if (from <= 1 && to <= 1) return {from == 0 ? Step::RFwd : Step::RInv};
  // Otherwise up to ETRF89 (position and ellipsoidal height) and down again.
  std::vector<Step> steps;
  switch (from) {
    case 0: steps = {Step::EFwd, Step::GAdd}; break;
    case 1: steps = {Step::RInv, Step::EFwd, Step::GAdd}; break;
    case 3: steps = {Step::TInv, Step::DSub}; break;
    default: break;
  }
  switch (to) {
    case 0: steps.insert(steps.end(), {Step::GSub, Step::EInv}); break;
    case 1: steps.insert(steps.end(), {Step::GSub, Step::EInv, Step::RFwd}); break;
    case 3: steps.insert(steps.end(), {Step::DAdd, Step::TFwd}); break;
    default: break;
  }
  return steps;
}

// The member pointer picks one of the five names. Two portions with stems A and B give
// "A_roma40_ed50.gsb,B_roma40_ed50.gsb" for roEd, in portion order.
std::string GridList(const std::vector<PortionFiles>& files, std::string PortionFiles::*which) {
  std::string list;
  for (const PortionFiles& f : files) {
    if (!list.empty()) list += ',';
    list += f.*which;
  }
  return list;
}

// Horizontal steps run forward or with +inv. Vertical steps differ only in sign: GAdd uses
// multiplier 1, so h = H + N, and GSub uses −1, so H = h − N.
std::string StepText(Step step, const std::vector<PortionFiles>& files) {
  auto h = [&](bool inverse, std::string PortionFiles::*which) {
    return std::string(inverse ? "+step +inv +proj=hgridshift +grids=" : "+step +proj=hgridshift +grids=") +
           GridList(files, which);
  };
  // vgridshift forward: z_out = z_in + multiplier * grid value.
  auto v = [&](bool add, std::string PortionFiles::*which) {
    return "+step +proj=vgridshift +grids=" + GridList(files, which) + (add ? " +multiplier=1" : " +multiplier=-1");
  };
  switch (step) {
    case Step::RFwd: return h(false, &PortionFiles::roEd);
    case Step::RInv: return h(true, &PortionFiles::roEd);
    case Step::EFwd: return h(false, &PortionFiles::roE89);
    case Step::EInv: return h(true, &PortionFiles::roE89);
    case Step::TFwd: return h(false, &PortionFiles::e89E2000);
    case Step::TInv: return h(true, &PortionFiles::e89E2000);
    case Step::GAdd: return v(true, &PortionFiles::geoid);
    case Step::GSub: return v(false, &PortionFiles::geoid);
    case Step::DAdd: return v(true, &PortionFiles::heightShift);
    case Step::DSub: return v(false, &PortionFiles::heightShift);
  }
  return {};
}

// Degrees in and out, stated in the pipeline itself, so that it reads
// longitude and latitude in degrees wherever PROJ runs it (cct, proj_trans,
// GDAL), not only where the program guesses the units from its first step.
std::string PipelineText(int from, int to, const std::vector<PortionFiles>& files) {
  // The chain's steps work in radians, so unit conversions wrap it at both ends.
  std::string text = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad";
  for (Step step : ChainSteps(from, to)) text += " " + StepText(step, files);
  return text + " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
}

// Four systems give 12 ordered pairs, grouped by source. The first three lines therefore go from
// system 0 to 1, 2 and 3, which the README's example relies on.
std::vector<std::string> PipelineLines(const std::vector<PortionFiles>& files) {
  std::vector<std::string> lines;
  for (int from = 0; from < 4; ++from) {
    for (int to = 0; to < 4; ++to) {
      if (from != to) lines.push_back(SystemName(from) + "\t" + SystemName(to) + "\t" + PipelineText(from, to, files));
    }
  }
  return lines;
}

// ---------------------------------------------------------------------------
// crs.txt

std::vector<std::string> CrsLines() {
  std::vector<std::string> lines;
  for (const SystemDefinition& d : SystemDefinitions()) {
    // Geographic definitions get "geo" in the zone column, and plane ones get their zone number.
    const std::string zone = d.geographic ? "geo" : std::to_string(static_cast<int>(d.zone));
    lines.push_back(SystemName(static_cast<int>(d.system)) + "\t" + zone + "\t" + DefinitionText(d));
  }
  return lines;
}

// ---------------------------------------------------------------------------
// README.txt (UTF-8 here, Windows-1252 in the file)

std::vector<std::string> ReadmeLines(const std::vector<PortionToExport>& portions,
                                     const std::vector<PortionFiles>& files, const std::vector<std::string>& pipelines) {
  // Written in UTF-8 here; addText turns each line into Windows-1252.
  std::vector<std::string> l = {
      "GRIGLIE DI CONVERSIONE ESPORTATE DA PRISK3K PER PROJ",
      "",
      "Questa cartella contiene le griglie delle porzioni di griglia elencate sotto nei",
      "formati letti da PROJ (NTv2 e GTX) e le pipeline PROJ che ripetono la conversione",
      "del programma tra ROMA40, ED50, ETRF89 ed ETRF2000 (coordinate geografiche e quote).",
      "I nomi delle griglie non contengono percorsi: la cartella si può spostare.",
      "",
      "PORZIONI DI GRIGLIA DI ORIGINE (nell'ordine in cui le pipeline le elencano)",
  };
  // files[i] matches portions[i], because ExportGrids builds both in the same order.
  for (std::size_t i = 0; i < portions.size(); ++i) {
    const GridPortion& p = portions[i].grid.get();
    l.push_back("  " + LastPathComponent(portions[i].fileName) + "  (" +
                (p.kind == 2 ? "foglio al 50.000 " : "punto TQR95 ") + p.zoneId + ")");
    l.push_back("    ROMA40-ED50:      " + Cp1252ToUtf8(p.epochRoEd) + "   -> " + files[i].roEd);
    l.push_back("    ROMA40-ETRF89:    " + Cp1252ToUtf8(p.epochRoE89) + "   -> " + files[i].roE89);
    l.push_back("    ETRF89-ETRF2000:  " + Cp1252ToUtf8(p.epochE89E2000) + "   -> " + files[i].e89E2000 + ", " +
                files[i].heightShift);
    l.push_back("    Geoide:           " + Cp1252ToUtf8(p.geoidLabel) + "   -> " + files[i].geoid);
    if (p.globalGeoid == 1) l.push_back("    ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE");
  }
  // The first portion's zone is used, so at least one portion is needed; ExportGrids refuses an
  // empty list before this is reached. The '.' separator is fixed so the shell example parses
  // whatever the user's separator is.
  const LatLonBox& zone = portions.front().grid.get().zone;
  const std::string centre = FormatMask((zone.west + zone.east) / 2, "#0.00000", '.') + " " +
                             FormatMask((zone.south + zone.north) / 2, "#0.00000", '.');
  const std::vector<std::string> rest = {
      "",
      "FILE",
      "  *_roma40_ed50.gsb            NTv2: correzioni ROMA40 -> ED50 (secondi d'arco)",
      "  *_roma40_etrf89.gsb          NTv2: correzioni ROMA40 -> ETRF89",
      "  *_etrf89_etrf2000.gsb        NTv2: correzioni ETRF89 -> ETRF2000",
      "  *_etrf89_etrf2000_quote.gtx  GTX: quota ellissoidica ETRF2000 meno ETRF89 (metri),",
      "                               sui nodi della griglia ETRF89 -> ETRF2000",
      "  *_geoide.gtx                 GTX: ondulazione del geoide N (metri), h = H + N,",
      "                               su posizioni ETRF89",
      "  pipelines.txt   DA<TAB>A<TAB>PIPELINE: una riga per ciascuna delle 12 coppie di sistemi",
      "  crs.txt         SISTEMA<TAB>FUSO<TAB>DEFINIZIONE: il codice EPSG (o, dove EPSG non ne",
      "                  ha, la stringa PROJ) delle coordinate geografiche (FUSO geo) e piane;",
      "                  FUSO come --from-zone di prisk3k-cli: ROMA40 1 Gauss-Boaga Ovest,",
      "                  2 Gauss-Boaga Est; gli altri 1-3 UTM 32-34, 4 Fuso Italia",
      "  README.txt      questo file",
      "I nodi hanno i valori che il programma interpola (in virgola mobile a 32 bit).",
      "I file di testo sono in Windows-1252 con righe terminate da CR LF.",
      "",
      "COORDINATE DELLE PIPELINE",
      "  longitudine latitudine quota: gradi decimali a est di Greenwich per tutti i",
      "  sistemi, anche ROMA40 (non dal meridiano di Monte Mario); quote in metri.",
      "  ROMA40 ed ED50 hanno quote geoidiche H, ETRF89 ed ETRF2000 quote ellissoidiche h;",
      "  tra ROMA40 ed ED50 la quota passa invariata, come nel programma.",
      "  Le pipeline riproducono prisk3k-cli convert --heights (coordinate geografiche)",
      "  entro pochi centesimi di millimetro (0,02 mm con le griglie di esempio):",
      "  PROJ inverte i passi di griglia per iterazione fino alla convergenza e i nodi",
      "  sono in virgola mobile a 32 bit.",
      "  Le definizioni di crs.txt riproducono le coordinate piane del programma entro",
      "  1 mm (le serie del programma differiscono al più di 0,3 mm in Nord).",
      "  EPSG:6707, 6708, 6709 e 6875 (RDN2008, cioè ETRF2000) hanno l'ordine degli assi",
      "  Nord, Est; i codici geografici hanno latitudine, longitudine.",
      "",
      "PIÙ PORZIONI DI GRIGLIA",
      "  Ogni passo di una pipeline elenca le griglie di tutte le porzioni, nell'ordine",
      "  dei nomi dei file in maiuscolo, e PROJ usa per quel passo la prima griglia che",
      "  contiene il punto. Il programma invece usa la prima porzione che calcola tutta",
      "  la catena per il punto e solo nella sua zona di lavoro (i nodi ristretti di 5\"",
      "  per lato): vicino ai bordi delle porzioni, dove le griglie di porzioni diverse",
      "  si sovrappongono o una griglia non copre tutti i passi, PROJ può prendere un",
      "  passo da una porzione e il successivo da un'altra, o calcolare punti che il",
      "  programma rifiuta perché fuori dalla zona di lavoro.",
      "",
      "ESEMPIO CON cct (Debian: pacchetto proj-bin)",
      "  CARTELLA è il percorso di questa cartella; il punto è il centro della zona",
      "  di lavoro della prima porzione (longitudine, latitudine, quota).",
      "    cd CARTELLA",
      "    export PROJ_DATA=\"$PWD:/usr/share/proj\"     (PROJ prima della 9.1: PROJ_LIB)",
      "    P=$(awk -F'\\t' '$1==\"ROMA40\" && $2==\"ETRF2000\" {print $3}' pipelines.txt | tr -d '\\r')",
      "    echo \"" + centre + " 100\" | cct -d 9 $P",
      "  La riga di pipelines.txt da ROMA40 a ETRF2000 è:",
  };
  // The example's pipeline follows: the text of pipelines[2] after its last tab.
  l.insert(l.end(), rest.begin(), rest.end());
  // ROMA40 -> ETRF2000 is the third line (ROMA40 to ED50, ETRF89, ETRF2000).
  l.push_back("    " + pipelines[2].substr(pipelines[2].rfind('\t') + 1));
  const std::vector<std::string> ogr = {
      "",
      "ESEMPIO CON ogr2ogr (GDAL)",
      "  Con PROJ_DATA e la pipeline P come sopra, da un file di punti in coordinate",
      "  geografiche ROMA40 a uno in ETRF2000. GDAL passa alla pipeline di -ct le",
      "  coordinate nell'ordine degli assi dei codici EPSG (latitudine, longitudine):",
      "  si scambiano gli assi all'inizio e alla fine.",
      "    Q=\"+proj=pipeline +step +proj=axisswap +order=2,1 ${P#+proj=pipeline } +step +proj=axisswap +order=2,1\"",
      "    ogr2ogr -s_srs EPSG:4265 -t_srs EPSG:6706 -ct \"$Q\" punti_etrf2000.gpkg punti_roma40.gpkg",
      "  Per le coordinate piane si proietta poi con le definizioni di crs.txt, ad esempio:",
      "    ogr2ogr -s_srs EPSG:6706 -t_srs EPSG:6708 punti_utm33.gpkg punti_etrf2000.gpkg",
  };
  l.insert(l.end(), ogr.begin(), ogr.end());
  return l;
}

// ---------------------------------------------------------------------------
// Writing

Message FolderMessage(const std::string& folder, int error) {
  // Shows the folder and the system's text for the error code.
  return Message{MessageIcon::Warning, {}, {"IMPOSSIBILE CREARE LA CARTELLA", folder, ErrorText(error)}};
}

}  // namespace

// Stems must differ even when capitals are ignored. For names giving "A", "a", "A": the first
// stays "A"; "a" clashes with it and becomes "a_2"; the third clashes with "A" and then "a_2", so
// it becomes "A_3".
std::vector<std::string> ExportFileStems(const std::vector<PortionToExport>& portions) {
  std::vector<std::string> stems;
  for (const PortionToExport& p : portions) {
    const std::string base = SafeStem(p.fileName);
    std::string stem = base;
    // Unique even where the file system ignores letter case.
    for (int n = 2;; ++n) {
      bool taken = false;
      for (const std::string& s : stems) taken = taken || EqualInCapitals(s, stem);
      if (!taken) break;
      stem = base + "_" + std::to_string(n);
    }
    stems.push_back(stem);
  }
  return stems;
}

// One entry per portion in the mosaic's order, keeping each portion's path and a reference to its
// grid.
std::vector<PortionToExport> PortionsToExport(const GridMosaic& grids) {
  std::vector<PortionToExport> portions;
  for (const MosaicPortion& p : grids.portions()) portions.push_back({p.path, p.grid});
  return portions;
}

bool ExportGrids(const std::vector<PortionToExport>& portions, const std::string& outDir, MessageSink& sink) {
  // An empty list counts as not loaded, so it is refused like a missing grid.
  bool allLoaded = !portions.empty();
  for (const PortionToExport& p : portions) allLoaded = allLoaded && p.grid.get().loaded();
  if (!allLoaded) {
    for (const Message& m : RefusalMessages(GridRefusal::NoGrid, false, 0)) sink.Show(m);
    return false;
  }

  std::vector<std::string> madeFolders;
  // CreateFolders lists the folders it made, and on failure they are removed in reverse, deepest
  // first, so each one is empty when its parent goes.
  if (const int error = CreateFolders(outDir, madeFolders)) {
    for (auto f = madeFolders.rbegin(); f != madeFolders.rend(); ++f) RemoveFolder(*f);
    sink.Show(FolderMessage(outDir, error));
    return false;
  }
  // Every file is complete on the disk under its temporary name before the
  // first takes its name; a failure leaves none of them, nor the folders made.
  std::vector<OutputFile> out;
  // Binary grids are written as raw bytes, while text files are stored as lines converted to
  // Windows-1252.
  const auto addBinary = [&](const std::string& name, std::string bytes) {
    OutputFile f(PathInFolder(outDir, name), FileKind::Ascii);
    f.raw = true;
    f.bytes = std::move(bytes);
    out.push_back(std::move(f));
  };
  const auto addText = [&](const std::string& name, const std::vector<std::string>& utf8Lines) {
    OutputFile f(PathInFolder(outDir, name), FileKind::Ascii);
    for (const std::string& line : utf8Lines) f.lines.push_back(Utf8ToCp1252(line));
    out.push_back(std::move(f));
  };

  // Stems are worked out once, so the grid names, the pipelines and the README all agree.
  const std::vector<std::string> stems = ExportFileStems(portions);
  std::vector<PortionFiles> files;
  for (std::size_t i = 0; i < portions.size(); ++i) {
    const GridPortion& p = portions[i].grid.get();
    const PortionFiles f = FilesOf(stems[i]);
    files.push_back(f);
    // The capitalised stem becomes SUB_NAME, which Field8 cuts to 8 characters.
    const std::string subName = AsciiCapitals(stems[i]);
    const PlanimetricGrid roEd{"ROMA40", "ED50", kHayfordIndex, kHayfordIndex, p.roLat0, p.roLon0, p.roEdLatDeg,
                               p.roEdLonDeg};
    const PlanimetricGrid roE89{"ROMA40", "ETRF89", kHayfordIndex, kGrs80Index, p.roLat0, p.roLon0, p.roE89LatDeg,
                                p.roE89LonDeg};
    const PlanimetricGrid e89E2000{"ETRF89",       "ETRF2000",       kGrs80Index, kGrs80Index, p.etLat0, p.etLon0,
                                   p.e89E2000LatDeg, p.e89E2000LonDeg};
    // Each portion gives three NTv2 files, whose headers carry Hayford or GRS80 axes by system,
    // and two GTX files.
    addBinary(f.roEd, NTv2Bytes(roEd, p, subName));
    addBinary(f.roE89, NTv2Bytes(roE89, p, subName));
    addBinary(f.e89E2000, NTv2Bytes(e89E2000, p, subName));
    addBinary(f.heightShift, HeightShiftGtx(p));
    addBinary(f.geoid, GeoidGtx(p));
  }
  // Built once and reused for the README, so its example line matches pipelines.txt.
  const std::vector<std::string> pipelines = PipelineLines(files);
  addText("pipelines.txt", pipelines);
  addText("crs.txt", CrsLines());
  addText("README.txt", ReadmeLines(portions, files, pipelines));
  // Nothing has taken its final name if writing fails, so only the folders made here need undoing.
  if (!WriteOutputFiles(out, sink)) {
    for (auto f = madeFolders.rbegin(); f != madeFolders.rend(); ++f) RemoveFolder(*f);
    return false;
  }
  // Counts the portions exported, not the files.
  sink.Information({"PROCEDURA TERMINATA CON SUCCESSO",
                    "PORZIONI DI GRIGLIA ESPORTATE:  " + std::to_string(portions.size()), "NELLA CARTELLA", outDir});
  return true;
}

}  // namespace prisk
