#include "gisfiles/gis_crs.hpp"

#include <cstdlib>
#include <mutex>

#include "gisfiles/gdal_support.hpp"

namespace prisk {
namespace {

// Other EPSG codes of the coordinates of a table entry: the same datum,
// projection and units, with another axis order or dimension, or a
// deprecated definition of the same numbers.
struct CodeAlias {
  int epsg;
  ReferenceSystem system;
  bool geographic;
  ZoneCode zone;
};
constexpr CodeAlias kAliases[] = {
    {4983, ReferenceSystem::kEtrf89, true, ZoneCode::kAutomatic},    // IGM95 3D
    {6705, ReferenceSystem::kEtrf2000, true, ZoneCode::kAutomatic},  // RDN2008 3D
    {7791, ReferenceSystem::kEtrf2000, false, ZoneCode::kOvestOrUtm32},  // RDN2008 / UTM 32N (E-N)
    {7792, ReferenceSystem::kEtrf2000, false, ZoneCode::kEstOrUtm33},
    {7793, ReferenceSystem::kEtrf2000, false, ZoneCode::kUtm34},
    {7794, ReferenceSystem::kEtrf2000, false, ZoneCode::kFusoItalia},  // RDN2008 / Italy zone (E-N)
    // Monte Mario (Rome) / Italy zone 1 and 2: the central meridians counted
    // from Rome, the same plane coordinates.
    {26591, ReferenceSystem::kRoma40, false, ZoneCode::kOvestOrUtm32},
    {26592, ReferenceSystem::kRoma40, false, ZoneCode::kEstOrUtm33},
};

const char* const kSystemNames[] = {"ROMA40", "ED50", "ETRF89", "ETRF2000"};

// The EPSG code of a CRS: its own, or the one of the definition GDAL finds
// equal to it (a Shapefile's .prj names no code); 0 for none.
int EpsgCode(const OGRSpatialReference& srs) {
  const char* authority = srs.GetAuthorityName(nullptr);
  const char* code = srs.GetAuthorityCode(nullptr);
  if (authority != nullptr && code != nullptr && EQUAL(authority, "EPSG")) return std::atoi(code);
  int count = 0;
  int* confidence = nullptr;
  OGRSpatialReferenceH* matches = srs.FindMatches(nullptr, &count, &confidence);
  int found = 0;
  // Matches come best first; 90 or more is GDAL's "equivalent".
  if (count > 0 && confidence[0] >= 90) {
    const OGRSpatialReference* best = OGRSpatialReference::FromHandle(matches[0]);
    const char* a = best->GetAuthorityName(nullptr);
    const char* c = best->GetAuthorityCode(nullptr);
    if (a != nullptr && c != nullptr && EQUAL(a, "EPSG")) found = std::atoi(c);
  }
  OSRFreeSRSArray(matches);
  CPLFree(confidence);
  return found;
}

// The table's entries that a CRS without a code equals, told apart by the
// table's name when it names one of them.
std::vector<SystemDefinition> EntriesEqualTo(const OGRSpatialReference& srs) {
  const char* const options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES",
                                 "CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS", nullptr};
  std::vector<SystemDefinition> equal;
  for (const SystemDefinition& d : SystemDefinitions()) {
    OGRSpatialReference entry;
    if (entry.SetFromUserInput(std::string(d.proj).c_str()) != OGRERR_NONE) continue;
    if (srs.IsSame(&entry, options)) equal.push_back(d);
  }
  if (equal.size() > 1) {
    const char* name = srs.GetName();
    for (const SystemDefinition& d : equal)
      if (name != nullptr && d.name == name) return {d};
  }
  return equal;
}

}  // namespace

void RegisterGdal() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

std::string LastGdalError() {
  const char* text = CPLGetLastErrorMsg();
  return text != nullptr ? std::string(text) : std::string();
}

DeclaredCrs IdentifyCrs(const OGRSpatialReference* given) {
  DeclaredCrs out;
  if (given == nullptr || given->IsEmpty()) return out;
  // A GeoPackage names the CRS of a table that has none.
  const char* givenName = given->GetName();
  if (givenName != nullptr &&
      (EQUAL(givenName, "Undefined geographic SRS") || EQUAL(givenName, "Undefined Cartesian SRS")))
    return out;
  out.declared = true;
  OGRSpatialReference srs(*given);
  if (srs.IsCompound()) srs.StripVertical();  // the horizontal part names the system
  out.geographic = srs.IsGeographic();
  out.projected = srs.IsProjected();
  const QuietGdalErrors quiet;
  const int epsg = EpsgCode(srs);
  const char* name = srs.GetName();
  out.name = epsg != 0 ? "EPSG:" + std::to_string(epsg) : std::string();
  if (name != nullptr && *name != '\0') out.name += (out.name.empty() ? "" : " ") + std::string(name);
  if (epsg != 0) {
    for (const SystemDefinition& d : SystemDefinitions())
      if (d.epsg == epsg) out.matches.push_back(d);
    for (const CodeAlias& a : kAliases)
      if (a.epsg == epsg)
        if (auto d = FindSystemDefinition(a.system, a.geographic, a.zone)) out.matches.push_back(*d);
  } else {
    out.matches = EntriesEqualTo(srs);
  }
  return out;
}

DeclaredCrs IdentifyCrsDefinition(const std::string& definition) {
  if (definition.empty()) return {};
  RegisterGdal();
  const QuietGdalErrors quiet;
  OGRSpatialReference srs;
  if (srs.SetFromUserInput(definition.c_str()) != OGRERR_NONE) {
    DeclaredCrs unreadable;
    unreadable.declared = true;
    unreadable.name = definition;
    return unreadable;
  }
  return IdentifyCrs(&srs);
}

std::unique_ptr<OGRSpatialReference> OutputSrs(const SystemDefinition& d) {
  RegisterGdal();
  const QuietGdalErrors quiet;
  auto srs = std::make_unique<OGRSpatialReference>();
  if (d.epsg != 0) {
    if (srs->importFromEPSG(d.epsg) != OGRERR_NONE) return nullptr;
  } else {
    if (srs->SetFromUserInput(std::string(d.proj).c_str()) != OGRERR_NONE) return nullptr;
    // The table's name, by which the system is known again when read back.
    if (srs->IsProjected()) srs->SetProjCS(std::string(d.name).c_str());
  }
  srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

std::string SystemDescription(ReferenceSystem system, bool geographic, ZoneCode zone) {
  const int s = static_cast<int>(system);
  std::string text = s >= 0 && s < 4 ? kSystemNames[s] : "?";
  if (geographic) return text + " GEOGRAFICHE";
  if (system == ReferenceSystem::kRoma40) {
    switch (zone) {
      case ZoneCode::kOvestOrUtm32: return text + " GAUSS-BOAGA OVEST";
      case ZoneCode::kEstOrUtm33: return text + " GAUSS-BOAGA EST";
      default: return text + " GAUSS-BOAGA";
    }
  }
  switch (zone) {
    case ZoneCode::kOvestOrUtm32: return text + " UTM 32";
    case ZoneCode::kEstOrUtm33: return text + " UTM 33";
    case ZoneCode::kUtm34: return text + " UTM 34";
    case ZoneCode::kFusoItalia: return text + " FUSO ITALIA";
    default: return text + " UTM";
  }
}

std::string SystemDescription(const SystemDefinition& d) { return SystemDescription(d.system, d.geographic, d.zone); }

std::string DeclaredCrsText(const DeclaredCrs& crs) {
  if (crs.matches.size() == 1) {
    const std::string code = crs.name.rfind("EPSG:", 0) == 0 ? crs.name.substr(0, crs.name.find(' ')) : "";
    return SystemDescription(crs.matches.front()) + (code.empty() ? "" : " (" + code + ")");
  }
  return crs.name;
}

}  // namespace prisk
