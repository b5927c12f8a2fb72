/*
 * Pure functions that turn a conversion selection (system, kind and zone indexes) into what the
 * conversion window shows: list contents, frame captions, height captions, which boxes are visible
 * or enabled, the nothing-to-do warning and the names written in results files. Two private
 * predicates group the systems. Indexes 0 and 1 carry geoid heights, and 2 and 3 are the ETRF
 * systems. Most rules combine those groups with whether the two sides use the same system. Nothing
 * here keeps state, so the window may call these functions in any order and as often as it likes.
 */
#include "gridconv/selection.hpp"

namespace prisk {
namespace {

// Any index other than 0 or 1, including an out-of-range one, counts as ellipsoidal for the height
// captions and the pair rules.
bool GeoidHeights(int system) { return system == 0 || system == 1; }  // ROMA40, ED50
// Only the ETRF systems add the Fuso Italia item (value 4) to the projection lists.
bool IsEtrf(int system) { return system == 2 || system == 3; }

}  // namespace

std::vector<ListItem> SystemItems() {
  return {{"ROMA40", 0}, {"ED50", 1}, {"ETRF89", 2}, {"ETRF2000", 3}};
}

std::vector<ListItem> KindItems() { return {{"Geografiche", 0}, {"Piane", 1}}; }

std::vector<ListItem> InputProjectionItems(int system) {
  // Only ROMA40 input has an item of value 0. The other input lists start at 1, matching
  // FirstInputZone.
  if (system == 0) return {{"Gauss-Boaga", 0}, {"Gauss-Boaga Ovest", 1}, {"Gauss-Boaga Est", 2}};
  std::vector<ListItem> items{{"UTM 32", 1}, {"UTM 33", 2}, {"UTM 34", 3}};
  if (IsEtrf(system)) items.push_back({"Fuso Italia", 4});
  return items;
}

std::vector<ListItem> OutputProjectionItems(int system) {
  if (system == 0) return {{"Gauss-Boaga Autom.", 0}, {"Gauss-Boaga Ovest", 1}, {"Gauss-Boaga Est", 2}};
  // Every output list starts with the automatic item (value 0), which is why kFirstOutputZone is a
  // single constant.
  std::vector<ListItem> items{{"UTM Automatico", 0}, {"UTM 32", 1}, {"UTM 33", 2}, {"UTM 34", 3}};
  if (IsEtrf(system)) items.push_back({"Fuso Italia", 4});
  return items;
}

// Every index above 1 falls into family 2, so ETRF2000 (3) reuses the lists built for ETRF89.
int ProjectionFamily(int system) { return system == 0 ? 0 : (system == 1 ? 1 : 2); }

int FirstInputZone(int system) { return system == 0 ? 0 : 1; }

std::string InputCaption(int system, int kind, int zone, CaptionTrigger trigger) {
  const bool afterSystem = trigger == CaptionTrigger::SystemChanged;
  if (kind == kKindGeographic) {
    switch (system) {
      case 0: return "Input  ROMA40";
      case 1: return "Input  ED50";
      case 2: return "Input  ETRF89";
      // The default covers ETRF2000 and any out-of-range index. It has a single blank only after a
      // system change.
      default: return afterSystem ? "Input ETRF2000" : "Input  ETRF2000";
    }
  }
  switch (system) {
    case 0: return "Input  Gauss-Boaga";
    case 1: return "Input  UTM (ED50)";
    case 2: return zone == 4 ? "Input  Fuso Italia (ETRF89)" : "Input  UTM (ETRF89)";
    default:
      if (zone == 4) return "Input  Fuso Italia (ETRF2000)";
      // The Fuso Italia caption is the same for every trigger; only the UTM caption depends on the
      // trigger.
      return afterSystem ? "Input UTM(ETRF2000)" : "Input  UTM (ETRF2000)";
  }
}

std::string OutputCaption(int system, int kind, int zone) {
  if (kind == kKindGeographic) {
    switch (system) {
      case 0: return "Output  ROMA40";
      case 1: return "Output  ED50";
      case 2: return "Output  ETRF89";
      default: return "Output  ETRF2000";
    }
  }
  switch (system) {
    case 0: return "Output  Gauss-Boaga";
    case 1: return "Output  UTM (ED50)";
    case 2: return zone == 4 ? "Output  Fuso Italia (ETRF89)" : "Output  UTM (ETRF89)";
    // The default covers ETRF2000 and any other index; zone 4 selects the Fuso Italia wording.
    default: return zone == 4 ? "Output  Fuso Italia (ETRF2000)" : "Output  UTM (ETRF2000)";
  }
}

CoordinateLabels LabelsForKind(int kind) {
  if (kind == kKindPlane) return {"N =", "E =", "Coordinata Nord in metri", "Coordinata Est in metri"};
  return {"\xCF\x86 =", "\xCE\xBB =", "Latitudine in sessagesimali [gg.ppssdddd]",
          "Longitudine in sessagesimali [gg.ppssdddd]"};
}

HeightCaption InputHeightCaption(int system) {
  if (GeoidHeights(system)) return {"Da quote geoidiche", "H"};
  return {"Da quote ellissoidiche", "h"};
}

HeightCaption OutputHeightCaption(int system) {
  if (GeoidHeights(system)) return {"A quote geoidiche", "H"};
  return {"A quote ellissoidiche", "h"};
}

PairRules RulesForPair(int inputSystem, int outputSystem) {
  PairRules rules;
  // Example: ROMA40 to ED50 shows the zone panel but disables heights, because both sides are
  // geoid. ETRF89 to ROMA40 enables both.
  rules.zonePanelVisible = inputSystem != outputSystem;
  rules.heightsEnabled =
      inputSystem != outputSystem && !(GeoidHeights(inputSystem) && GeoidHeights(outputSystem));
  return rules;
}

bool HeightDisplayBoxesVisible(bool /*changedIsInput*/, int newSystem, int otherSystem, bool ticked) {
  // The rule is the same for either list, with the two sides swapped.
  if (GeoidHeights(newSystem)) return otherSystem == 3 || (otherSystem == 2 && ticked);
  // Example: ETRF89 chosen against ROMA40 shows the boxes only when ticked. ROMA40 chosen against
  // ETRF2000 shows them even when unticked.
  return otherSystem != newSystem && ticked;
}

bool OutputZoneBoxVisible(const ConversionSelection& selection) {
  // Zone 0 is the automatic zone, the only case where the conversion reports a chosen zone.
  return selection.outputKind == kKindPlane && selection.outputZone == 0;
}

std::optional<Message> NothingToDo(const ConversionSelection& s, bool gridLoaded) {
  // The grid test comes first, so different systems without a grid never reach the second rule.
  if (s.inputSystem != s.outputSystem && !gridLoaded) {
    return Message{MessageIcon::Warning,
                   {},
                   {"NON E' STATO SELEZIONATO  ", "NESSUN FILE CONTENENTE PORZIONI DI GRIGLIA"}};
  }
  // Same system but a change of kind, or plane to plane across zones, still runs. Example: ETRF89
  // plane zone 1 to zone 2 returns nothing.
  if (s.inputSystem == s.outputSystem &&
      ((s.inputKind == kKindGeographic && s.outputKind == kKindGeographic) ||
       (s.inputKind == kKindPlane && s.outputKind == kKindPlane && s.inputZone == s.outputZone))) {
    return Message{MessageIcon::Warning, {}, {"TRASFORMAZIONE NON NECESSARIA"}};
  }
  return std::nullopt;
}

bool HeightsConverted(const ConversionSelection& s) {
  // A ticked box counts for nothing when the pair rules disable heights.
  return s.convertHeights && RulesForPair(s.inputSystem, s.outputSystem).heightsEnabled;
}

std::string SystemName(int system) {
  switch (system) {
    case 0: return "ROMA40";
    case 1: return "ED50";
    case 2: return "ETRF89";
    case 3: return "ETRF2000";
  }
  // An unknown index gives an empty name.
  return {};
}

std::string InputZoneName(int system, int zone) {
  // Zone 0 reads "Automatico" on either side.
  if (zone == 0) return "Automatico";
  // For ROMA40, every nonzero zone other than 1 reads "Est".
  if (system == 0) return zone == 1 ? "Ovest" : "Est";
  switch (zone) {
    case 1: return "32";
    case 2: return "33";
    case 3: return "34";
    // Zone 4 and any higher value read "Italia".
    default: return "Italia";
  }
}

// Output zones are named exactly like input zones.
std::string OutputZoneName(int system, int zone) { return InputZoneName(system, zone); }

}  // namespace prisk
