#pragma once
// What to convert: systems, coordinate kinds, zones and heights, and the pure
// rules of the conversion window built on them (lists, captions, which boxes
// and options are visible or enabled, the nothing-to-do rule). The window only
// applies what these functions return. All texts are UTF-8.
//
// Systems are ReferenceSystem indexes (0 ROMA40, 1 ED50, 2 ETRF89, 3 ETRF2000);
// kinds 0 geographic, 1 plane; zones ZoneCode numbers (0 automatic, 1 Gauss-Boaga
// Ovest / UTM 32, 2 Gauss-Boaga Est / UTM 33, 3 UTM 34, 4 Fuso Italia).

#include <optional>
#include <string>
#include <vector>

#include "shell/messages.hpp"

namespace prisk {

inline constexpr int kKindGeographic = 0;
inline constexpr int kKindPlane = 1;

struct ConversionSelection {
  int inputSystem = 2;  // ETRF89 at window start
  int inputKind = kKindGeographic;
  int inputZone = 1;  // ZoneCode of the input plane coordinates
  int outputSystem = 0;  // ROMA40 at window start
  int outputKind = kKindGeographic;
  int outputZone = 0;  // ZoneCode of the output plane coordinates, 0 automatic
  bool convertHeights = false;  // "Trasforma le quote"
};

// One item of a drop-down list and the value it sets.
struct ListItem {
  std::string text;
  int value = 0;
};

std::vector<ListItem> SystemItems();  // "ROMA40" 0 ... "ETRF2000" 3
std::vector<ListItem> KindItems();    // "Geografiche" 0, "Piane" 1
// Input projection list of a system: ROMA40 "Gauss-Boaga" 0, "Gauss-Boaga Ovest" 1,
// "Gauss-Boaga Est" 2; ED50 "UTM 32" 1 .. "UTM 34" 3; ETRF also "Fuso Italia" 4.
std::vector<ListItem> InputProjectionItems(int system);
// Output projection list: ROMA40 "Gauss-Boaga Autom." 0, Ovest 1, Est 2; ED50
// "UTM Automatico" 0, "UTM 32" 1 .. "UTM 34" 3; ETRF also "Fuso Italia" 4.
std::vector<ListItem> OutputProjectionItems(int system);
// Which of the three projection lists of a side serves a system: 0 Gauss-Boaga
// (ROMA40), 1 UTM of ED50, 2 UTM and Fuso Italia of ETRF89/ETRF2000.
int ProjectionFamily(int system);
// The zone a side's projection list resets to (its first item): input ROMA40 0,
// other inputs 1; every output 0.
int FirstInputZone(int system);
inline constexpr int kFirstOutputZone = 0;

// The change that led to a caption: two ETRF2000 input captions differ by a
// blank depending on it.
enum class CaptionTrigger { SystemChanged, KindChanged, ZoneChanged };

// Caption of the input frame, e.g. "Input  ROMA40", "Input  UTM (ED50)",
// "Input  Fuso Italia (ETRF89)"; ETRF2000: "Input ETRF2000" / "Input UTM(ETRF2000)"
// after a change of system, "Input  ETRF2000" / "Input  UTM (ETRF2000)" otherwise.
std::string InputCaption(int system, int kind, int zone, CaptionTrigger trigger);
// Caption of the output frame, e.g. "Output  ROMA40", "Output  Gauss-Boaga",
// "Output  Fuso Italia (ETRF2000)".
std::string OutputCaption(int system, int kind, int zone);

// Labels and tips of a pair of coordinate boxes for a kind.
struct CoordinateLabels {
  std::string first, second;        // "φ =", "λ =" or "N =", "E ="
  std::string tipFirst, tipSecond;  // entry boxes only
};
CoordinateLabels LabelsForKind(int kind);
inline constexpr const char* kHeightTip = "Quota in metri";

struct HeightCaption {
  std::string frame;   // "Da quote geoidiche" / "A quote ellissoidiche" ...
  std::string symbol;  // "H" (geoid heights) or "h" (ellipsoidal)
};
HeightCaption InputHeightCaption(int system);
HeightCaption OutputHeightCaption(int system);

// Rules applied whenever either system changes.
struct PairRules {
  bool zonePanelVisible = false;  // hidden only when the systems are equal
  // "Trasforma le quote" (and the two height-frame captions) enabled; when
  // false the check box is also cleared. Disabled for equal systems and for
  // ROMA40 <-> ED50 (both geoid heights).
  bool heightsEnabled = false;
};
PairRules RulesForPair(int inputSystem, int outputSystem);

// Whether the input and output height display boxes are visible after a
// system list changed: `changedIsInput` tells which list, `newSystem` its new
// value, `otherSystem` the other side's, `ticked` the check box after the pair
// rules. (Ticking or clearing the box afterwards shows or hides them by the
// check alone.)
bool HeightDisplayBoxesVisible(bool changedIsInput, int newSystem, int otherSystem, bool ticked);

// The small output "Fuso" box and its label, in keyboard mode: shown for plane
// output in the automatic zone, where the conversion writes the zone it chose.
bool OutputZoneBoxVisible(const ConversionSelection& selection);

// The nothing-to-do rule, checked first by "Esegui". Returns the warning that
// stops the run, or nothing when the conversion may run:
//   different systems and no usable grid: "NON E' STATO SELEZIONATO  " /
//   "NESSUN FILE CONTENENTE PORZIONI DI GRIGLIA";
//   same system, both geographic, or both plane in the same zone:
//   "TRASFORMAZIONE NON NECESSARIA".
std::optional<Message> NothingToDo(const ConversionSelection& selection, bool gridLoaded);

// Whether heights are really converted: the check box ticked and allowed by
// the pair rules.
bool HeightsConverted(const ConversionSelection& selection);

// Names used in the results files.
std::string SystemName(int system);                // "ROMA40" ... "ETRF2000"
std::string InputZoneName(int system, int zone);   // "32", "Italia", "Ovest", "Automatico"...
std::string OutputZoneName(int system, int zone);  // likewise, "Automatico" for zone 0

}  // namespace prisk
