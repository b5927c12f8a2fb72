// The conversion of a GIS dataset: each vertex through ConvertVertex.

#include <cmath>
#include <set>

#include "datafiles/formatting.hpp"
#include "gisruns/gis_runs.hpp"
#include "gridconv/point_conversion.hpp"

namespace prisk {
namespace {

// Runs each vertex through ConvertVertex, the same step as a point of a plain-text batch. With a
// mosaic of more than one grid, it also reports through tally which portion computed the vertex.
class ConversionMapper : public VertexMapper {
 public:
  ConversionMapper(const ConversionSelection& s, const GridMosaic& grids)
      : s_(s), grids_(grids), heights_(HeightsConverted(s)), byPortion_(grids.size() > 1) {}

  // A single grid has zero tallies: only a mosaic's run counts vertices by portion.
  std::size_t TallyCount() const override { return byPortion_ ? grids_.size() : 0; }
  bool MapsHeights() const override { return heights_; }

  bool Map(double& x, double& y, double& z, bool hasZ, int& tally) const override {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    // x is East or the longitude, y North or the latitude: first comes y.
    const PointResult r = ConvertVertex(s_, grids_, y, x, hasZ ? z : 0.0);
    // A vertex outside the grid makes Map return false, as a non-finite coordinate does above.
    if (r.outOfGrid) return false;
    // Geographic output takes the converted latitude and longitude. Plane output takes first and
    // second, in the North, East order of y and x.
    if (s_.outputKind == kKindGeographic) {
      y = r.latOut;
      x = r.lonOut;
    } else {
      y = r.first;
      x = r.second;
    }
    // A height that is not converted leaves z as it came.
    if (hasZ && r.heightConverted) z = r.height;
    // A negative portion sets no tally.
    if (byPortion_ && r.portion >= 0) tally = r.portion;
    return true;
  }

 private:
  // The selection is held by value and the mosaic by reference, so the mosaic must outlive the
  // mapper.
  const ConversionSelection s_;
  const GridMosaic& grids_;
  const bool heights_;
  const bool byPortion_;
};

// Whether a declared system is the one chosen for the input: the same
// system and kind and, for plane coordinates, the same zone (any zone of
// ROMA40 for its automatic one).
bool IsChosen(const SystemDefinition& d, const ConversionSelection& s) {
  const bool geographic = s.inputKind == kKindGeographic;
  // For example, inputZone 0 accepts a plane definition of the same system in any zone, while
  // inputZone 5 accepts only one whose zone casts to 5. Geographic definitions skip the zone test.
  if (static_cast<int>(d.system) != s.inputSystem || d.geographic != geographic) return false;
  return geographic || s.inputZone == 0 || static_cast<int>(d.zone) == s.inputZone;
}

Message Summary(const BatchRequest& request, const GridMosaic& grids, const GisRunResult& run,
                const std::string& outputDescription, const std::optional<SystemDefinition>& output) {
  const ConversionSelection& s = request.selection;
  Message m{MessageIcon::Information,
            {},
            {"PROCEDURA TERMINATA CON SUCCESSO:", "ELEMENTI SCRITTI:  " + NumberText(static_cast<double>(run.features)),
             "VERTICI CALCOLATI:  " + NumberText(static_cast<double>(run.vertices)),
             "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI: " + NumberText(static_cast<double>(run.dropped))}};
  // Grid use lines appear only when the systems differ, with the vertices counted per portion in
  // run.tallies.
  if (s.inputSystem != s.outputSystem) AppendGridUseLines(m.lines, s, grids, run.tallies, "VERTICI");
  // The declared system is named by its EPSG code when it has one, otherwise as a PROJ definition.
  // Formats that declare no CRS, or an output with no definition found, get the system the
  // coordinates are in instead.
  if (DeclaresCrs(run.outputFormat) && output) {
    m.lines.push_back("SISTEMA DICHIARATO NEL FILE: " + outputDescription + " (" +
                      (output->epsg != 0 ? "EPSG:" + std::to_string(output->epsg) : std::string("DEFINIZIONE PROJ")) +
                      ")");
  } else {
    m.lines.push_back("IL FILE NON DICHIARA IL SISTEMA DI RIFERIMENTO:");
    m.lines.push_back("LE COORDINATE SONO IN " + outputDescription);
  }
  return m;
}

}  // namespace

GisRunResult RunGisConversion(const BatchRequest& request, const GisOptions& options, MessageSink& sink,
                              const BatchProgress& progress) {
  GisRunResult none;
  const ConversionSelection& s = request.selection;
  GridMosaic single;
  // grids refers either to request.mosaic or to single, filled from request.grid, so single must
  // stay alive as long as grids.
  const GridMosaic& grids = RequestGrids(request, single);
  if (!CheckBatchRequest(request, grids, sink)) return none;
  const bool geographicOut = s.outputKind == kKindGeographic;
  // Plane output in the automatic zone (0) is refused before anything is read: a file declares one
  // system, and so one zone.
  if (!geographicOut && s.outputZone == 0) {
    sink.Warning({"PER UN FILE GIS O CAD DI OUTPUT", "SCEGLIERE IL FUSO DELLE COORDINATE PIANE:",
                  "IL FUSO AUTOMATICO NON E' AMMESSO"});
    return none;
  }
  const auto output = FindSystemDefinition(static_cast<ReferenceSystem>(s.outputSystem), geographicOut,
                                           static_cast<ZoneCode>(s.outputZone));
  const std::string chosen = SystemDescription(static_cast<ReferenceSystem>(s.inputSystem),
                                               s.inputKind == kKindGeographic, static_cast<ZoneCode>(s.inputZone));
  const std::string outputDescription =
      SystemDescription(static_cast<ReferenceSystem>(s.outputSystem), geographicOut, static_cast<ZoneCode>(s.outputZone));

  GisRunRequest r;
  r.dataPath = request.dataPath;
  r.resultsPath = request.resultsPath;
  r.layer = options.layer;
  r.columns = options.columns;
  r.anglesPacked = options.anglesPacked;
  r.inputGeographic = s.inputKind == kKindGeographic;
  r.outputGeographic = geographicOut;
  r.inputRomeLongitudes = s.inputSystem == 0;
  r.outputRomeLongitudes = s.outputSystem == 0;
  r.outputSystem = output;
  r.threads = request.threads;
  r.progress = progress;
  r.sameAsDataLines = SameDataAndResultsLines();
  // Each grid file of the mosaic is listed as another input, with the lines for a grid and results
  // being the same file.
  for (const MosaicPortion& p : grids.portions()) r.otherInputs.push_back({p.path, SameGridAndResultsLines()});
  // Each warning once, however many layers give it.
  std::set<std::vector<std::string>> warned;
  // The closure captures warned, request, chosen and s by reference, so it holds only while this
  // function runs, which covers the RunGisDataset call.
  r.checkCrs = [&](const DeclaredCrs& crs, MessageSink& out) {
    const auto warnOnce = [&](std::vector<std::string> lines) {
      // set::insert reports whether the entry is new, so two layers with no CRS give the same
      // lines and only one warning.
      if (warned.insert(lines).second) out.Warning(std::move(lines));
    };
    if (!crs.declared) {
      warnOnce({"IL FILE", request.dataPath, "NON DICHIARA IL SISTEMA DI RIFERIMENTO:",
                "LE COORDINATE SONO TRATTATE COME " + chosen});
      return true;
    }
    if (crs.matches.empty()) {
      warnOnce({"IL SISTEMA DI RIFERIMENTO DICHIARATO DAL FILE", request.dataPath, "(" + crs.name + ")",
                "NON E' TRA QUELLI DEL PROGRAMMA:", "LE COORDINATE SONO TRATTATE COME " + chosen});
      return true;
    }
    // A declared CRS may match several definitions; one that IsChosen accepts is enough.
    for (const SystemDefinition& d : crs.matches)
      if (IsChosen(d, s)) return true;
    // A mismatch is warned every time and returns false, unlike the two cases above, where the
    // chosen system stands.
    out.Warning({"IL SISTEMA DI RIFERIMENTO DICHIARATO DAL FILE", request.dataPath, DeclaredCrsText(crs),
                 "E' DIVERSO DA QUELLO SCELTO PER I DATI:", chosen, "NESSUN FILE E' STATO SCRITTO"});
    return false;
  };

  const ConversionMapper mapper(s, grids);
  GisRunResult run = RunGisDataset(r, mapper, sink);
  if (!run.completed) return run;
  sink.Show(Summary(request, grids, run, outputDescription, output));
  if (run.dropped > 0) sink.Show(DroppedFeaturesMessage(run));
  return run;
}

}  // namespace prisk
