#pragma once
// Batch conversion of a point file: checks, reading, the per-point steps and
// the results file, ending with the summary message.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/file_kind.hpp"
#include "gridconv/grid_mosaic.hpp"
#include "gridconv/grid_portion.hpp"
#include "gridconv/selection.hpp"
#include "shell/messages.hpp"

namespace prisk {

// The window's table size.
inline constexpr std::size_t kConversionCapacity = 50000;

struct BatchRequest {
  ConversionSelection selection;
  // The grids, needed (loaded) when the systems differ: either a mosaic of
  // portions (whose files the results may not be written over), or one
  // loaded grid portion and the file it was loaded from (empty when no grid
  // file is in use). The mosaic is used when it is given.
  const GridMosaic* mosaic = nullptr;
  const GridPortion* grid = nullptr;
  std::string gridPath;
  std::string dataPath;
  std::string resultsPath;
  // Data and results files are of this kind; GIS datasets go to
  // RunGisConversion (gisruns/gis_conversion.hpp), not to RunBatch.
  FileKind kind = FileKind::Ascii;
  char decimalSeparator = '.';      // the user's: written numbers, workbook texts
  // Most points accepted; past it CapacityMessage and nothing is written.
  // 0: no limit, and plain-text points stream through with flat memory.
  std::size_t capacity = kConversionCapacity;
  // Threads that convert: 0 for one per processor, 1 for the calling thread
  // only. The results are the same either way.
  unsigned threads = 0;
};

struct BatchSummary {
  bool completed = false;  // the results file was written and the summary shown
  long points = 0;         // points treated
  long outOfGrid = 0;      // points not computed because outside the grids
  // Points computed by each portion of a mosaic of more than one portion, in
  // its order; empty otherwise.
  std::vector<long> pointsByPortion;
};

// Progress while results are written: point number done (1..total). total is
// 0 when not known beforehand (streaming without capacity).
using BatchProgress = std::function<void(long done, long total)>;

// "Esegui" in file mode. In order: the nothing-to-do rule; no data file
// ("NON E' STATO SELEZIONATO  " / "IL FILE DEI DATI DI INPUT"); no results file
// ("NON E' STATO INDICATO  " / "IL FILE SU CUI SCRIVERE I RISULTATI"); the
// results file naming the data file ("IL FILE DI INPUT E QUELLO  " / "DI OUTPUT
// SONO LO STESSO") or a grid portion file of the mosaic ("IL FILE DELLA
// GRIGLIA E QUELLO  " / "DI OUTPUT SONO LO STESSO"), by SameFile; then
// reading (faulty lines reported per line with the field that is missing),
// "IL FILE DATI NON CONTIENE" / "NESSUN PUNTO VALIDO" for no point, the
// conversion and the results file, and the summary ("PROCEDURA TERMINATA CON
// SUCCESSO:", "PUNTI TRATTATI:  " n, and for different systems the
// out-of-grid count and the global-geoid notice; with a mosaic of more than
// one portion, then one line per portion that computed points, its file name
// and count: "900001.GK1:  12 PUNTI"). Every failure shows its message and
// leaves no results file behind.
//
// A mosaic's edition labels in the results header are those its portions
// share, or "varie" where they differ. The global-geoid note of the results
// header and of the summary follows
// the portions that computed points. With one portion, or when no portion of
// the mosaic is of the global model, it is known before the points are
// converted; otherwise the points are converted once beforehand, writing
// nothing, to learn which portions compute them.
BatchSummary RunBatch(const BatchRequest& request, MessageSink& sink,
                      const BatchProgress& progress = {});

// RunBatch's first checks, every one a run of the conversion makes before it
// reads anything: the nothing-to-do rule, the data and results paths given,
// the results file naming neither the data file nor a portion of `grids`.
// False when one refused the run (its message shown).
bool CheckBatchRequest(const BatchRequest& request, const GridMosaic& grids, MessageSink& sink);
// The grids of a run: the request's mosaic, or else its one portion made into
// `single`.
const GridMosaic& RequestGrids(const BatchRequest& request, GridMosaic& single);
// The closing summary's lines on the grids a run between two systems used:
// the global-geoid warning when heights were converted through a portion of
// the global model (one portion: its flag, whether or not it computed), then
// "<file>: N <unit>" for every portion that computed (`byPortion`, in the
// mosaic's order).
void AppendGridUseLines(std::vector<std::string>& lines, const ConversionSelection& s, const GridMosaic& grids,
                        const std::vector<long>& byPortion, const std::string& unit);
// The warnings of the results file naming the data file, a grid portion file.
std::vector<std::string> SameDataAndResultsLines();
std::vector<std::string> SameGridAndResultsLines();

}  // namespace prisk
