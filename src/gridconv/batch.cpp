#include "gridconv/batch.hpp"

#include <limits>
#include <memory>
#include <vector>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"
#include "gridconv/conversion_pipeline.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/results_writer.hpp"
#include "shell/paths.hpp"

namespace prisk {
namespace {

// The reading layout of a conversion data file: two coordinates and, when
// heights are converted, the height; a missing field is reported by name.
PointLayout ConversionPointLayout(int inputKind, bool heights) {
  PointLayout layout;
  layout.numericFields = heights ? 3 : 2;
  const bool plane = inputKind == kKindPlane;
  layout.missingFieldMessages[0] =
      plane ? "ERRORE NELLA LETTURA NELLA COORD. NORD" : "ERRORE NELLA LETTURA NELLA LATITUDINE";
  layout.missingFieldMessages[1] =
      plane ? "ERRORE NELLA LETTURA NELLA COOR. EST" : "ERRORE NELLA LETTURA NELLA LONGITUDINE";
  layout.missingFieldMessages[2] = "ERRORE NELLA LETTURA NELLA QUOTA";
  return layout;
}

// Whether any portion that computed a point of the run (byPortion, in the
// mosaic's order) has the global-geoid flag at `flag` (1) or at any value
// other than 0 (flag 0).
bool GlobalGeoidUsed(const GridMosaic& grids, const std::vector<long>& byPortion, int flag) {
  for (std::size_t i = 0; i < byPortion.size(); ++i) {
    const int g = grids.portions()[i].grid.globalGeoid;
    if (byPortion[i] > 0 && (flag == 0 ? g != 0 : g == flag)) return true;
  }
  return false;
}

Message Summary(const BatchRequest& request, const GridMosaic& grids, const BatchSummary& run) {
  const long points = run.points;
  const long outOfGrid = run.outOfGrid;
  Message m{MessageIcon::Information,
            {},
            {"PROCEDURA TERMINATA CON SUCCESSO:", "PUNTI TRATTATI:  " + NumberText(static_cast<double>(points))}};
  const ConversionSelection& s = request.selection;
  if (s.inputSystem != s.outputSystem) {
    m.lines.push_back("PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA: " +
                      NumberText(static_cast<double>(outOfGrid)));
    AppendGridUseLines(m.lines, s, grids, run.pointsByPortion, "PUNTI");
  }
  return m;
}

// Bytes of a block of lines read at once and handed to a converting thread.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

void NoPoints(MessageSink& sink) { sink.Information({"IL FILE DATI NON CONTIENE", "NESSUN PUNTO VALIDO"}); }

// Takes the results of a pass that only learns which portions compute the points.
class DiscardingWriter : public ResultsWriter {
 public:
  void WritePoint(const PointRecord&, const PointResult&) override {}
  bool Finish(std::string&) override { return true; }
};

class SilentSink : public MessageSink {
 public:
  void Show(const Message&) override {}
};

// The results layout of a run through `grids`. A mosaic's edition labels are
// those its portions share, or "varie". Its global-geoid note is left for
// the caller when some portion has the flag (NoteNeedsPass).
ResultsLayout MosaicResultsLayout(const ConversionSelection& s, const GridMosaic& grids) {
  ResultsLayout layout = MakeResultsLayout(s, grids.first());
  if (grids.size() > 1) {
    layout.epochRoEd = CommonEditionLabel(grids, &GridPortion::epochRoEd);
    layout.epochRoE89 = CommonEditionLabel(grids, &GridPortion::epochRoE89);
    layout.epochE89E2000 = CommonEditionLabel(grids, &GridPortion::epochE89E2000);
    layout.geoidLabel = CommonEditionLabel(grids, &GridPortion::geoidLabel);
    layout.globalGeoid = 0;
  }
  return layout;
}

// True when the header's global-geoid note depends on which portions of a
// mosaic compute the points: heights converted between different systems
// and some portion of the global model.
bool NoteNeedsPass(const ConversionSelection& s, const GridMosaic& grids) {
  if (grids.size() <= 1 || s.inputSystem == s.outputSystem || !HeightsConverted(s)) return false;
  for (const MosaicPortion& p : grids.portions()) {
    if (p.grid.globalGeoid != 0) return true;
  }
  return false;
}

}  // namespace

bool CheckBatchRequest(const BatchRequest& request, const GridMosaic& grids, MessageSink& sink) {
  if (auto stop = NothingToDo(request.selection, grids.loaded())) {
    sink.Show(*stop);
    return false;
  }
  if (request.dataPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"});
    return false;
  }
  if (request.resultsPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"});
    return false;
  }
  if (SameFile(request.dataPath, request.resultsPath)) {
    sink.Warning(SameDataAndResultsLines());
    return false;
  }
  for (const MosaicPortion& p : grids.portions()) {
    if (!p.path.empty() && SameFile(p.path, request.resultsPath)) {
      sink.Warning(SameGridAndResultsLines());
      return false;
    }
  }
  return true;
}

std::vector<std::string> SameDataAndResultsLines() { return {"IL FILE DI INPUT E QUELLO  ", "DI OUTPUT SONO LO STESSO"}; }

std::vector<std::string> SameGridAndResultsLines() {
  return {"IL FILE DELLA GRIGLIA E QUELLO  ", "DI OUTPUT SONO LO STESSO"};
}

const GridMosaic& RequestGrids(const BatchRequest& request, GridMosaic& single) {
  if (request.mosaic != nullptr) return *request.mosaic;
  if (request.grid != nullptr) single = GridMosaic::Single(*request.grid, request.gridPath);
  return single;
}

void AppendGridUseLines(std::vector<std::string>& lines, const ConversionSelection& s, const GridMosaic& grids,
                        const std::vector<long>& byPortion, const std::string& unit) {
  const bool globalGeoid =
      grids.size() > 1 ? GlobalGeoidUsed(grids, byPortion, 0) : grids.first().globalGeoid != 0;
  if (HeightsConverted(s) && globalGeoid) lines.push_back("ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE");
  for (std::size_t i = 0; i < byPortion.size(); ++i) {
    if (byPortion[i] > 0)
      lines.push_back(grids.portions()[i].fileName + ": " + NumberText(static_cast<double>(byPortion[i])) + " " + unit);
  }
}

BatchSummary RunBatch(const BatchRequest& request, MessageSink& sink, const BatchProgress& progress) {
  BatchSummary summary;
  const ConversionSelection& s = request.selection;
  GridMosaic single;
  const GridMosaic& grids = RequestGrids(request, single);
  if (!CheckBatchRequest(request, grids, sink)) return summary;

  const bool heights = HeightsConverted(s);
  ResultsLayout layout = MosaicResultsLayout(s, grids);
  const bool notePass = NoteNeedsPass(s, grids);
  const bool ascii = request.kind == FileKind::Ascii;
  const PointLayout pointLayout = ConversionPointLayout(s.inputKind, heights);
  PointLayout workbookLayout;
  workbookLayout.numericFields = pointLayout.numericFields;
  const std::size_t capacity =
      request.capacity == 0 ? std::numeric_limits<std::size_t>::max() : request.capacity;

  std::unique_ptr<ResultsWriter> writer;
  auto openWriter = [&]() -> bool {
    std::string error;
    writer = ascii ? OpenTextResults(request.resultsPath, layout, request.decimalSeparator, error)
                   : OpenWorkbookResults(request.resultsPath, layout, false, error);
    if (!writer) sink.Show(FileErrorMessage(FileAction::Create, request.resultsPath, error));
    return writer != nullptr;
  };

  if (ascii && request.capacity == 0) {
    // No capacity: stream the lines through, block by block; the blocks
    // are parsed and converted on the pipeline's threads.
    LineBlockReader reader(request.dataPath);
    if (!reader.ok()) {
      sink.Show(reader.failure());
      return summary;
    }
    if (notePass) {
      // The points once through, writing nothing: which portions compute them.
      // A reading failure is left to the pass below, which reports it.
      LineBlockReader first(request.dataPath);
      DiscardingWriter discard;
      SilentSink silent;
      ConversionPipeline pass(s, grids, discard, request.threads);
      pass.ParseLines(pointLayout, silent);
      while (first.ok() && first.Next(pass.NextBlock(), kBlockBytes)) pass.SubmitBlock();
      pass.Finish();
      layout.globalGeoid = GlobalGeoidUsed(grids, pass.pointsByPortion(), 1) ? 1 : 0;
    }
    if (!openWriter()) return summary;
    ConversionPipeline pipeline(s, grids, *writer, request.threads, progress, 0);
    pipeline.ParseLines(pointLayout, sink);
    while (reader.Next(pipeline.NextBlock(), kBlockBytes)) pipeline.SubmitBlock();
    // The lines before a read error are reported before it, as they come.
    pipeline.Finish();
    if (reader.failed()) {
      sink.Show(reader.failure());
      return summary;
    }
    if (pipeline.pointsWritten() == 0) {
      NoPoints(sink);
      return summary;
    }
    summary.points = pipeline.pointsWritten();
    summary.outOfGrid = pipeline.outOfGrid();
    summary.pointsByPortion = pipeline.pointsByPortion();
  } else {
    std::vector<PointRecord> points;
    const ReadStatus status =
        ascii ? ReadPlainTextPoints(request.dataPath, pointLayout, capacity, sink, points)
              : ReadWorkbookPoints(request.dataPath, workbookLayout, capacity, request.decimalSeparator, sink,
                                   points);
    if (status != ReadStatus::Ok) return summary;
    if (points.empty()) {
      NoPoints(sink);
      return summary;
    }
    if (notePass) {
      DiscardingWriter discard;
      ConversionPipeline pass(s, grids, discard, request.threads);
      pass.Submit(points.data(), points.size());
      pass.Finish();
      layout.globalGeoid = GlobalGeoidUsed(grids, pass.pointsByPortion(), 1) ? 1 : 0;
    }
    if (!openWriter()) return summary;
    ConversionPipeline pipeline(s, grids, *writer, request.threads, progress, static_cast<long>(points.size()));
    pipeline.Submit(points.data(), points.size());
    pipeline.Finish();
    summary.points = pipeline.pointsWritten();
    summary.outOfGrid = pipeline.outOfGrid();
    summary.pointsByPortion = pipeline.pointsByPortion();
  }

  std::string error;
  if (!writer->Finish(error)) {
    sink.Show(FileErrorMessage(FileAction::Write, request.resultsPath, error));
    summary.points = 0;
    summary.outOfGrid = 0;
    summary.pointsByPortion.clear();
    return summary;
  }
  summary.completed = true;
  sink.Show(Summary(request, grids, summary));
  return summary;
}

}  // namespace prisk
