#pragma once
// The results files of the batch conversion: plain text (fixed print
// columns, Windows-1252, CR LF) and workbook (one row per point).

#include <memory>
#include <string>
#include <vector>

#include "datafiles/plain_text_reader.hpp"
#include "gridconv/grid_portion.hpp"
#include "gridconv/line_buffer.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/selection.hpp"

namespace prisk {

// What shapes a results file: taken once from the selection and the grid.
struct ResultsLayout {
  ConversionSelection selection;
  bool systemsDiffer = false;  // epoch lines / cells
  bool heights = false;        // height columns (HeightsConverted)
  // Zone column: plane output in a fixed zone 1..3 ("Vero" / "Altro") or in
  // the automatic zone (the zone label); none for geographic or Fuso Italia.
  bool zoneColumn = false;
  int globalGeoid = 0;
  // Edition labels as read from the grid file (Windows-1252 bytes).
  std::string epochRoEd, epochRoE89, epochE89E2000, geoidLabel;
};
ResultsLayout MakeResultsLayout(const ConversionSelection& selection, const GridPortion& grid);

// Header lines of the plain-text file (Windows-1252, without line ends).
std::vector<std::string> TextResultsHeader(const ResultsLayout& layout);

// The line(s) of one point. Fields start at fixed print columns; a field
// that would start left of the end of the line goes to its column on a new
// line, so a long identifier gives more than one line. The identifier bytes
// are written as read.
std::vector<std::string> TextResultsPointLines(const ResultsLayout& layout, const PointRecord& input,
                                               const PointResult& result, char decimalSeparator);

// Writes one results file point by point. Nothing appears under the chosen
// path until Finish() succeeds.
class ResultsWriter {
 public:
  virtual ~ResultsWriter() = default;
  virtual void WritePoint(const PointRecord& input, const PointResult& result) = 0;
  // A plain-text writer lets the text of points be built apart from the
  // file, by any thread (AppendPointText is const and touches only block),
  // and written later, block after block in the points' order (WriteText).
  // The file then holds the same bytes as WritePoint point after point.
  virtual bool BuildsText() const { return false; }
  // Appends the line(s) of one point to block; points in one block are
  // joined by line ends, the block ends without one.
  virtual void AppendPointText(const PointRecord& /*input*/, const PointResult& /*result*/,
                               LineBuffer& /*block*/) const {}
  // Writes a block built by AppendPointText after the points written so far.
  virtual void WriteText(const LineBuffer& /*block*/) {}
  // Saves the file; false with error on failure (nothing then left under the path).
  virtual bool Finish(std::string& error) = 0;
};

// Plain text through TextFileWriter. Null with error when the file cannot be created.
std::unique_ptr<ResultsWriter> OpenTextResults(const std::string& path, const ResultsLayout& layout,
                                               char decimalSeparator, std::string& error);

// Workbook: header rows 1 to 5, point i on row 5 + i. Identifiers are
// written as text cells (fromText: identifiers read from a text file are
// Windows-1252 bytes and are converted), values as number cells, "Fuori
// Griglia" for a point out of grid.
std::unique_ptr<ResultsWriter> OpenWorkbookResults(const std::string& path, const ResultsLayout& layout,
                                                   bool identifiersFromText, std::string& error);

}  // namespace prisk
