/*
 * Builds small vector datasets for the tests through GDAL and reads the datasets a run wrote back
 * into plain structs. WriteDataset turns FixtureLayer descriptions into layers, fields and
 * features of a named driver. ReadDataset walks every layer and feature of a dataset into
 * ReadLayer and ReadFeature, with fields as texts and geometries passed through FullWkt, so
 * written and expected data compare as plain values. Every step goes through Require, which throws
 * std::runtime_error carrying GDAL's last error message when it fails.
 */
#pragma once
// Small GIS datasets made with GDAL in the tests themselves, and the
// datasets a run wrote read back with GDAL: layers with their CRS, features
// with their ids, fields as texts and geometries as WKT (full precision).
// Shared by the GoogleTest and the Qt Test programs: a fixture that cannot be
// made throws (both frameworks report the test failed).

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gisfiles/gdal_support.hpp"
#include "scratch_folder.hpp"

namespace prisk::testing {

struct FixtureField {
  std::string name;
  OGRFieldType type = OFTString;
};

struct FixtureFeature {
  long long fid = OGRNullFID;  // set only when not OGRNullFID
  std::map<std::string, std::string> fields;
  std::string wkt;  // empty: no geometry
};

struct FixtureLayer {
  std::string name;
  OGRwkbGeometryType type = wkbUnknown;
  std::string crs;  // "EPSG:6708", a PROJ string; empty: none
  std::vector<FixtureField> fields;
  std::vector<FixtureFeature> features;
};

inline void Require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what + ": " + CPLGetLastErrorMsg());
}

// layerOptions is taken by value because a nullptr is appended to end the list GDAL expects;
// Create with no raster size and GDT_Unknown makes a dataset for vector layers only.
inline void WriteDataset(const std::string& path, const std::string& driverName,
                         const std::vector<FixtureLayer>& layers, std::vector<const char*> layerOptions = {}) {
  RegisterGdal();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
  Require(driver != nullptr, driverName);
  GDALDatasetUniquePtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  Require(ds != nullptr, "creating " + path);
  layerOptions.push_back(nullptr);
  for (const FixtureLayer& l : layers) {
    OGRSpatialReference srs;
    // Traditional GIS order keeps x as easting or longitude in the geometries written; a CRS text
    // that does not parse writes the layer without a CRS instead of failing.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const bool hasCrs = !l.crs.empty() && srs.SetFromUserInput(l.crs.c_str()) == OGRERR_NONE;
    OGRLayer* layer = ds->CreateLayer(l.name.c_str(), hasCrs ? &srs : nullptr, l.type,
                                      const_cast<char**>(layerOptions.data()));
    Require(layer != nullptr, "creating layer " + l.name);
    for (const FixtureField& f : l.fields) {
      OGRFieldDefn field(f.name.c_str(), f.type);
      Require(layer->CreateField(&field) == OGRERR_NONE, "creating field " + f.name);
    }
    for (const FixtureFeature& f : l.features) {
      OGRFeatureUniquePtr feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
      // With OGRNullFID the driver picks the feature's id.
      if (f.fid != OGRNullFID) feature->SetFID(f.fid);
      // Values go in as texts, and GDAL converts each to the type its field was created with.
      for (const auto& [name, value] : f.fields) feature->SetField(name.c_str(), value.c_str());
      if (!f.wkt.empty()) {
        OGRGeometry* g = nullptr;
        Require(OGRGeometryFactory::createFromWkt(f.wkt.c_str(), nullptr, &g) == OGRERR_NONE, f.wkt);
        // SetGeometryDirectly takes ownership of g, so it is not freed here.
        feature->SetGeometryDirectly(g);
      }
      Require(layer->CreateFeature(feature.get()) == OGRERR_NONE, "writing a feature of " + l.name);
    }
  }
}

struct ReadFeature {
  long long fid = OGRNullFID;
  std::map<std::string, std::string> fields;  // set fields only
  std::string wkt;
  bool operator==(const ReadFeature&) const = default;
};

struct ReadLayer {
  std::string name;
  OGRwkbGeometryType type = wkbUnknown;
  DeclaredCrs crs;
  std::vector<ReadFeature> features;
};

inline std::string FullWkt(const OGRGeometry& g) {
  OGRWktOptions options;
  options.variant = wkbVariantIso;
  options.format = OGRWktFormat::Default;
  options.precision = 17;
  // GDAL writes 4502030.0 beside 501030.75: whole numbers without ".0".
  std::string wkt = g.exportToWkt(options);
  std::string out;
  // Drops a ".0" only after a digit and before the end, a blank, a comma or ')': "POINT (4502030.0
  // 501030.75)" becomes "POINT (4502030 501030.75)", while 10.05 stays; ++i with continue skips
  // both characters.
  for (std::size_t i = 0; i < wkt.size(); ++i) {
    if (wkt.compare(i, 2, ".0") == 0 && i > 0 && std::isdigit(static_cast<unsigned char>(wkt[i - 1])) &&
        (i + 2 == wkt.size() || wkt[i + 2] == ' ' || wkt[i + 2] == ',' || wkt[i + 2] == ')')) {
      ++i;
      continue;
    }
    out += wkt[i];
  }
  return out;
}

inline std::vector<ReadLayer> ReadDataset(const std::string& path) {
  RegisterGdal();
  std::vector<ReadLayer> layers;
  GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  Require(ds != nullptr, "opening " + path);
  for (OGRLayer* layer : ds->GetLayers()) {
    ReadLayer l;
    l.name = layer->GetName();
    l.type = layer->GetGeomType();
    l.crs = IdentifyCrs(layer->GetSpatialRef());
    for (const auto& f : layer) {
      ReadFeature r;
      r.fid = f->GetFID();
      for (int i = 0; i < f->GetFieldCount(); ++i)
        if (f->IsFieldSetAndNotNull(i)) r.fields[f->GetFieldDefnRef(i)->GetNameRef()] = f->GetFieldAsString(i);
      // A feature without geometry keeps an empty wkt, as a FixtureFeature without one has.
      if (const OGRGeometry* g = f->GetGeometryRef()) r.wkt = FullWkt(*g);
      l.features.push_back(std::move(r));
    }
    layers.push_back(std::move(l));
  }
  return layers;
}

}  // namespace prisk::testing
