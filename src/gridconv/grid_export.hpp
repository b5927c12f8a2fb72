#pragma once
// Export of loaded grid portions for PROJ: the correction grids as NTv2 and
// GTX files, the PROJ pipelines that carry out the conversion chain TRASFO
// between every pair of systems with them, the coordinate reference systems
// of the program as EPSG codes or PROJ strings, and a README.txt.
//
// Files written into the chosen folder, for each portion (STEM is the
// portion file's name with every character other than an ASCII letter,
// digit or '-' made '_', "900001.GK1" -> "900001_GK1"; made unique):
//   STEM_roma40_ed50.gsb            NTv2, ROMA40 -> ED50
//   STEM_roma40_etrf89.gsb          NTv2, ROMA40 -> ETRF89
//   STEM_etrf89_etrf2000.gsb        NTv2, ETRF89 -> ETRF2000
//   STEM_etrf89_etrf2000_quote.gtx  GTX, ellipsoidal height ETRF2000 minus ETRF89 (m)
//   STEM_geoide.gtx                 GTX, geoid undulation N (m), h = H + N
// and once:
//   pipelines.txt  FROM<TAB>TO<TAB>PIPELINE for the 12 ordered pairs of systems
//   crs.txt        SYSTEM<TAB>ZONE<TAB>DEFINITION (geodesy/system_definitions.hpp)
//   README.txt     what each file is, the source portions, cct and ogr2ogr examples
// Text files are Windows-1252 with CR LF like every text file of the program.
//
// Node values are exactly those the interpolators read (interpolation.hpp):
// the planimetric corrections are the loader's degrees (SexagesimalToDecimal
// of v / 10000) times 3600, the node positions those of the cells
// (corner + index x step, with the program's steps). NTv2 (little-endian):
// seconds of arc, longitudes and longitude shifts positive WEST, records
// from the southern row up and, in a row, from east to west, float32. GTX
// (big-endian): origin at the south-west node, rows from the south, float32.
//
// PROJ's hgridshift and vgridshift interpolate bilinearly as the program does;
// the inverse of a grid step is PROJ's iteration to convergence where the
// program takes P - g(P - g(P)), and the nodes are float32: measured on the
// sample grids, the pipelines agree with TRASFO within a few hundredths of a
// millimetre (tests/gridconv/grid_export_test.cpp).

#include <functional>
#include <string>
#include <vector>

#include "gridconv/grid_mosaic.hpp"
#include "gridconv/grid_portion.hpp"
#include "shell/messages.hpp"

namespace prisk {

// One portion to export: the name of its file (a path is accepted: its last
// component is used) and its loaded grids.
struct PortionToExport {
  std::string fileName;
  std::reference_wrapper<const GridPortion> grid;
};

// The portions of a mosaic, in its order (the order the conversion chooses
// among them), as ExportGrids takes them.
std::vector<PortionToExport> PortionsToExport(const GridMosaic& grids);

// Writes the export of `portions` into `outDir`. The portions come in the
// order the program chooses among them (the first that computes the whole
// chain for a point wins): every pipeline lists their grids in that order,
// and PROJ takes, step by step, the first grid that covers the point.
//
// The folder (and any missing folder above it) is created when absent.
// Every file is written and put on the disk under a temporary name first and
// takes its name only when all of them are complete; a run that fails leaves
// no file of it under a final name (and removes the folders it made).
// Messages:
//   no portion, or one not loaded: the "NESSUN FILE CONTENENTE PORZIONI DI
//   GRIGLIA" warning of the conversion;
//   the folder cannot be made: warning "IMPOSSIBILE CREARE LA CARTELLA",
//   the path, the system's reason;
//   a file cannot be created or written: FileErrorMessage with its path;
//   success: information "PROCEDURA TERMINATA CON SUCCESSO",
//   "PORZIONI DI GRIGLIA ESPORTATE:  N", "NELLA CARTELLA", the path.
bool ExportGrids(const std::vector<PortionToExport>& portions, const std::string& outDir, MessageSink& sink);

// The STEM of each portion's files, in order, as ExportGrids names them.
std::vector<std::string> ExportFileStems(const std::vector<PortionToExport>& portions);

}  // namespace prisk
