// The spatial and plane applications to a GIS dataset: each vertex through
// the application's own move of a point.

#include <cmath>

#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "gisruns/gis_runs.hpp"
#include "plane/plane_application.hpp"
#include "spatial/spatial_application.hpp"

namespace prisk {
namespace {

// Moves a geographic vertex with the spatial parameters. GIS order puts the longitude in x and the
// latitude in y, so they are swapped into the lat/lon order the application takes, and swapped
// back afterwards.
class SpatialMapper : public VertexMapper {
 public:
  explicit SpatialMapper(const SpatialParameterSet& set) : set_(set) {}
  bool Map(double& x, double& y, double& z, bool hasZ, int&) const override {
    // Without Z the height starts at 0, so the parameters still get a finite value. The height is
    // written back only when the vertex has Z.
    double lat = y, lon = x, h = hasZ ? z : 0.0;
    // Non-finite values, before or after the parameters, make Map return false. Map therefore
    // returns true only with a finite latitude, longitude and height.
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(h)) return false;
    if (!ApplySpatialParametersDegrees(set_, lat, lon, h)) return false;  // a pole
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(h)) return false;
    y = lat;
    x = lon;
    if (hasZ) z = h;
    return true;
  }

 private:
  // A reference, so the parameter set must outlive the mapper; *loaded does so for the whole of
  // RunGisSpatialApplication.
  const SpatialParameterSet& set_;
};

class PlaneMapper : public VertexMapper {
 public:
  explicit PlaneMapper(const PlaneParameterSet& set) : set_(set) {}
  // Plane parameters move only North and East, so z is neither read nor changed.
  bool MapsHeights() const override { return false; }
  bool Map(double& x, double& y, double&, bool, int&) const override {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // ApplyPlaneParameters takes North first: y, then x as East.
    const PlanePoint p = ApplyPlaneParameters(set_, y, x);
    if (!std::isfinite(p.north) || !std::isfinite(p.east)) return false;
    y = p.north;
    x = p.east;
    return true;
  }

 private:
  const PlaneParameterSet& set_;
};

// The request of an application's run; the data's coordinates of one kind.
GisRunRequest ApplicationRequest(const std::string& parameterPath, const std::string& dataPath,
                                 const std::string& resultsPath, bool geographic, const GisOptions& options) {
  GisRunRequest r;
  r.dataPath = dataPath;
  r.resultsPath = resultsPath;
  r.layer = options.layer;
  r.columns = options.columns;
  r.anglesPacked = options.anglesPacked;
  // Applications keep the kind of coordinates: geographic in and out, or plane in and out.
  r.inputGeographic = r.outputGeographic = geographic;
  r.sameAsDataLines = {"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"};
  // The parameter file is listed among the other inputs with its own lines, as the conversion
  // lists its grid files.
  r.otherInputs.push_back({parameterPath, {"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "}});
  // A dataset of the other kind of coordinates is refused before anything
  // is written: by the CRS it declares, or a CSV by its header's columns.
  r.otherKindLines = geographic ? std::vector<std::string>{"IL FILE", dataPath, "HA COORDINATE PIANE:",
                                                           "I PARAMETRI SPAZIALI SI APPLICANO", "A COORDINATE GEOGRAFICHE"}
                                : std::vector<std::string>{"IL FILE", dataPath, "HA COORDINATE GEOGRAFICHE:",
                                                           "I PARAMETRI PIANI SI APPLICANO", "A COORDINATE PIANE"};
  // The refusal lines are copied into the closure, so it stays usable after r is returned. A file
  // with no declared CRS, or one of the run's own kind, passes. In a spatial run a declared
  // projected CRS warns and returns false; in a plane run a declared geographic one does.
  r.checkCrs = [geographic, refusal = r.otherKindLines](const DeclaredCrs& crs, MessageSink& sink) {
    if (!crs.declared || (geographic ? !crs.projected : !crs.geographic)) return true;
    sink.Warning(refusal);
    return false;
  };
  return r;
}

Message ApplicationSummary(const std::string& countText, const GisRunResult& run) {
  return Message{MessageIcon::Information,
                 {},
                 {"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  " + countText + "  PARAMETRI",
                  "A:  " + NumberText(static_cast<double>(run.vertices)) + "  VERTICI",
                  "ELEMENTI SCRITTI:  " + NumberText(static_cast<double>(run.features)),
                  "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI: " + NumberText(static_cast<double>(run.dropped)),
                  "IL FILE NON DICHIARA IL SISTEMA DI RIFERIMENTO"}};
}

GisRunResult Finish(GisRunResult run, const std::string& countText, MessageSink& sink) {
  // An incomplete run returns as it is, with no summary.
  if (!run.completed) return run;
  sink.Show(ApplicationSummary(countText, run));
  // The list of dropped features follows the summary, and only when some were left out.
  if (run.dropped > 0) sink.Show(DroppedFeaturesMessage(run));
  return run;
}

}  // namespace

GisRunResult RunGisSpatialApplication(const SpatialApplicationRequest& request,
                                      const std::optional<SpatialParameterSet>& loaded, const GisOptions& options,
                                      MessageSink& sink) {
  // CheckSpatialApplication is told only whether a set was loaded; the *loaded below assumes it
  // returns false when none was.
  if (!CheckSpatialApplication(request, loaded.has_value(), sink)) return {};
  GisRunRequest r = ApplicationRequest(request.parameterPath, request.dataPath, request.resultsPath, true, options);
  r.progress = request.progress;
  const SpatialMapper mapper(*loaded);
  return Finish(RunGisDataset(r, mapper, sink), loaded->countText, sink);
}

GisRunResult RunGisPlaneApplication(const PlaneApplicationRequest& request, const PlaneParameterSet& set,
                                    bool countTextIsCp1252, const GisOptions& options, MessageSink& sink,
                                    const ProgressCallback& progress) {
  if (!CheckPlaneApplication(request, set, sink)) return {};
  GisRunRequest r = ApplicationRequest(request.parameterPath, request.dataPath, request.resultsPath, false, options);
  r.progress = progress;
  const PlaneMapper mapper(set);
  // Parameters read from plain text carry their count in CP1252, which is converted here to UTF-8
  // for the summary.
  return Finish(RunGisDataset(r, mapper, sink), countTextIsCp1252 ? Cp1252ToUtf8(set.countText) : set.countText,
                sink);
}

}  // namespace prisk
