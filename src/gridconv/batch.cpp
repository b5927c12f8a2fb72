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

Message Summary(const BatchRequest& request, const GridPortion& grid, long points, long outOfGrid) {
  Message m{MessageIcon::Information,
            {},
            {"PROCEDURA TERMINATA CON SUCCESSO:", "PUNTI TRATTATI:  " + NumberText(static_cast<double>(points))}};
  const ConversionSelection& s = request.selection;
  if (s.inputSystem != s.outputSystem) {
    m.lines.push_back("PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA: " +
                      NumberText(static_cast<double>(outOfGrid)));
    if (HeightsConverted(s) && grid.globalGeoid != 0) {
      m.lines.push_back("ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE");
    }
  }
  return m;
}

// Bytes of a block of lines read at once and handed to a converting thread.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

void NoPoints(MessageSink& sink) { sink.Information({"IL FILE DATI NON CONTIENE", "NESSUN PUNTO VALIDO"}); }

}  // namespace

BatchSummary RunBatch(const BatchRequest& request, MessageSink& sink, const BatchProgress& progress) {
  BatchSummary summary;
  const ConversionSelection& s = request.selection;
  static const GridPortion kNoGrid;
  const GridPortion& grid = request.grid != nullptr ? *request.grid : kNoGrid;

  if (auto stop = NothingToDo(s, grid.loaded())) {
    sink.Show(*stop);
    return summary;
  }
  if (request.dataPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"});
    return summary;
  }
  if (request.resultsPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"});
    return summary;
  }
  if (SameFile(request.dataPath, request.resultsPath)) {
    sink.Warning({"IL FILE DI INPUT E QUELLO  ", "DI OUTPUT SONO LO STESSO"});
    return summary;
  }
  if (!request.gridPath.empty() && SameFile(request.gridPath, request.resultsPath)) {
    sink.Warning({"IL FILE DELLA GRIGLIA E QUELLO  ", "DI OUTPUT SONO LO STESSO"});
    return summary;
  }

  const bool heights = HeightsConverted(s);
  const ResultsLayout layout = MakeResultsLayout(s, grid);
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
    if (!openWriter()) return summary;
    ConversionPipeline pipeline(s, grid, *writer, request.threads, progress, 0);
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
    if (!openWriter()) return summary;
    ConversionPipeline pipeline(s, grid, *writer, request.threads, progress, static_cast<long>(points.size()));
    pipeline.Submit(points.data(), points.size());
    pipeline.Finish();
    summary.points = pipeline.pointsWritten();
    summary.outOfGrid = pipeline.outOfGrid();
  }

  std::string error;
  if (!writer->Finish(error)) {
    sink.Show(FileErrorMessage(FileAction::Write, request.resultsPath, error));
    summary.points = 0;
    summary.outOfGrid = 0;
    return summary;
  }
  summary.completed = true;
  sink.Show(Summary(request, grid, summary.points, summary.outOfGrid));
  return summary;
}

}  // namespace prisk
