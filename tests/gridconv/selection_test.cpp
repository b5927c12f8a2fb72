// The rules of the conversion window that are pure logic: lists, captions,
// pair rules, height boxes, the nothing-to-do rule.

#include "gridconv/selection.hpp"

#include <gtest/gtest.h>

namespace prisk {
namespace {

// Flattens each list item into "text=value", so one vector comparison checks both the caption and
// the stored value, in order; an item "UTM 32" with value 1 becomes "UTM 32=1".
std::vector<std::string> Texts(const std::vector<ListItem>& items) {
  std::vector<std::string> t;
  for (const ListItem& i : items) t.push_back(i.text + "=" + std::to_string(i.value));
  return t;
}

// The input lists of systems 0 and 1 differ in their first value (0 for Gauss-Boaga, 1 for UTM),
// and the output lists add an automatic entry with value 0; "Fuso Italia"=4 is listed for systems
// 2 and 3 but not for system 1.
TEST(Selection, ProjectionListsByFamily) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Texts(InputProjectionItems(0)), (V{"Gauss-Boaga=0", "Gauss-Boaga Ovest=1", "Gauss-Boaga Est=2"}));
  EXPECT_EQ(Texts(InputProjectionItems(1)), (V{"UTM 32=1", "UTM 33=2", "UTM 34=3"}));
  EXPECT_EQ(Texts(InputProjectionItems(3)), (V{"UTM 32=1", "UTM 33=2", "UTM 34=3", "Fuso Italia=4"}));
  EXPECT_EQ(Texts(OutputProjectionItems(0)),
            (V{"Gauss-Boaga Autom.=0", "Gauss-Boaga Ovest=1", "Gauss-Boaga Est=2"}));
  EXPECT_EQ(Texts(OutputProjectionItems(1)), (V{"UTM Automatico=0", "UTM 32=1", "UTM 33=2", "UTM 34=3"}));
  EXPECT_EQ(Texts(OutputProjectionItems(2)),
            (V{"UTM Automatico=0", "UTM 32=1", "UTM 33=2", "UTM 34=3", "Fuso Italia=4"}));
  // The first input zone is the value of the first item in that system's input list: 0 for system
  // 0, 1 for system 2.
  EXPECT_EQ(FirstInputZone(0), 0);
  EXPECT_EQ(FirstInputZone(2), 1);
  // Systems 2 and 3 share a projection family while 1 and 2 do not, which matches their different
  // lists above.
  EXPECT_EQ(ProjectionFamily(3), ProjectionFamily(2));
  EXPECT_NE(ProjectionFamily(1), ProjectionFamily(2));
}

// The captions are compared exactly, so the number of blanks is part of the rule: system 3
// geographic gives "Input ETRF2000" with one blank when the system changed and two blanks when the
// kind changed.
TEST(Selection, CaptionsIncludingTheOnesThatDifferByABlank) {
  struct Case {
    bool input;
    int system, kind, zone;
    CaptionTrigger trigger;
    const char* caption;
  };
  using C = CaptionTrigger;
  const Case cases[] = {
      {true, 0, 0, 0, C::SystemChanged, "Input  ROMA40"},
      {true, 1, 0, 1, C::KindChanged, "Input  ED50"},
      {true, 2, 0, 1, C::SystemChanged, "Input  ETRF89"},
      {true, 3, 0, 1, C::SystemChanged, "Input ETRF2000"},
      {true, 3, 0, 1, C::KindChanged, "Input  ETRF2000"},
      {true, 0, 1, 0, C::KindChanged, "Input  Gauss-Boaga"},
      {true, 1, 1, 2, C::ZoneChanged, "Input  UTM (ED50)"},
      {true, 2, 1, 1, C::SystemChanged, "Input  UTM (ETRF89)"},
      {true, 2, 1, 4, C::ZoneChanged, "Input  Fuso Italia (ETRF89)"},
      {true, 3, 1, 1, C::SystemChanged, "Input UTM(ETRF2000)"},
      {true, 3, 1, 2, C::ZoneChanged, "Input  UTM (ETRF2000)"},
      {true, 3, 1, 1, C::KindChanged, "Input  UTM (ETRF2000)"},
      {true, 3, 1, 4, C::ZoneChanged, "Input  Fuso Italia (ETRF2000)"},
      {false, 0, 0, 0, C::SystemChanged, "Output  ROMA40"},
      {false, 3, 0, 0, C::SystemChanged, "Output  ETRF2000"},
      {false, 0, 1, 0, C::SystemChanged, "Output  Gauss-Boaga"},
      {false, 1, 1, 0, C::SystemChanged, "Output  UTM (ED50)"},
      {false, 2, 1, 4, C::ZoneChanged, "Output  Fuso Italia (ETRF89)"},
      {false, 3, 1, 0, C::ZoneChanged, "Output  UTM (ETRF2000)"},
      {false, 3, 1, 4, C::ZoneChanged, "Output  Fuso Italia (ETRF2000)"},
  };
  for (const Case& c : cases) {
    // Output captions take no trigger; only the input caption depends on which control changed.
    const std::string got = c.input ? InputCaption(c.system, c.kind, c.zone, c.trigger)
                                    : OutputCaption(c.system, c.kind, c.zone);
    EXPECT_EQ(got, c.caption);
  }
}

TEST(Selection, PairRules) {
  struct Case {
    int in, out;
    bool panel, heights;
  };
  // In every listed pair the zone panel shows as soon as the systems differ, and heights are
  // enabled for any differing pair except the one between systems 0 and 1.
  const Case cases[] = {
      {0, 0, false, false}, {3, 3, false, false},  // same system
      {0, 1, true, false},  {1, 0, true, false},   // both geoid heights
      {0, 2, true, true},   {1, 3, true, true},    {2, 0, true, true},
      {2, 3, true, true},   {3, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " -> " + std::to_string(c.out));
    const PairRules r = RulesForPair(c.in, c.out);
    EXPECT_EQ(r.zonePanelVisible, c.panel);
    EXPECT_EQ(r.heightsEnabled, c.heights);
  }
  // A ticked box between ROMA40 and ED50 converts no height.
  ConversionSelection s;
  // A ticked box is not enough: HeightsConverted also applies the pair rule, so 0 to 1 converts
  // nothing while 0 to 3 does.
  s.inputSystem = 0;
  s.outputSystem = 1;
  s.convertHeights = true;
  EXPECT_FALSE(HeightsConverted(s));
  s.outputSystem = 3;
  EXPECT_TRUE(HeightsConverted(s));
}

TEST(Selection, HeightDisplayBoxesDependOnWhichListChanged) {
  // Choosing ROMA40 as input while the output is ETRF2000 shows them even clear.
  EXPECT_TRUE(HeightDisplayBoxesVisible(true, 0, 3, false));
  // ... with ETRF89 output only when ticked.
  EXPECT_FALSE(HeightDisplayBoxesVisible(true, 0, 2, false));
  // The first argument tells which list changed (true for the input list); with input 1, output 2
  // and the box ticked the boxes show.
  EXPECT_TRUE(HeightDisplayBoxesVisible(true, 1, 2, true));
  // Choosing ETRF2000 as output while the input is ROMA40: only when ticked.
  EXPECT_FALSE(HeightDisplayBoxesVisible(false, 3, 0, false));
  EXPECT_TRUE(HeightDisplayBoxesVisible(false, 3, 0, true));
  // Choosing ROMA40 as output while the input is ETRF2000: always.
  EXPECT_TRUE(HeightDisplayBoxesVisible(false, 0, 3, false));
  // ETRF on both sides: different systems and ticked.
  EXPECT_TRUE(HeightDisplayBoxesVisible(true, 2, 3, true));
  // Equal systems hide the boxes even when the box is ticked.
  EXPECT_FALSE(HeightDisplayBoxesVisible(true, 2, 2, true));
  // Geoid heights on both sides: never.
  EXPECT_FALSE(HeightDisplayBoxesVisible(true, 0, 1, true));
}

// NothingToDo returns no value when the run can go ahead; otherwise it returns a warning whose
// first line names the reason.
TEST(Selection, NothingToDoRule) {
  struct Case {
    const char* name;
    int in, inKind, inZone, out, outKind, outZone;
    bool grid;
    const char* firstLine;  // nullptr: runs
  };
  // The two trailing blanks belong to the expected text and are compared exactly.
  const char* kNoGrid = "NON E' STATO SELEZIONATO  ";
  const char* kNothing = "TRASFORMAZIONE NON NECESSARIA";
  // Within one system a zone change, or a change from geographic to plane, needs no grid, and an
  // unchanged UTM zone is nothing to do; leaving ETRF89 for ROMA40 needs a grid.
  const Case cases[] = {
      {"ROMA40 geographic to itself", 0, 0, 0, 0, 0, 0, true, kNothing},
      {"ETRF89 UTM 32 to UTM 33, no grid", 2, 1, 1, 2, 1, 2, false, nullptr},
      {"ETRF89 UTM 32 to automatic, no grid", 2, 1, 1, 2, 1, 0, false, nullptr},
      {"ETRF89 UTM 32 to UTM 32", 2, 1, 1, 2, 1, 1, false, kNothing},
      {"ETRF89 geographic to plane, no grid", 2, 0, 1, 2, 1, 2, false, nullptr},
      {"ETRF89 to ROMA40 without a grid", 2, 0, 1, 0, 0, 0, false, kNoGrid},
      {"ETRF89 to ROMA40 with a grid", 2, 0, 1, 0, 0, 0, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Heights are left unticked in every case, so only systems, kinds, zones and the grid decide.
    ConversionSelection s{c.in, c.inKind, c.inZone, c.out, c.outKind, c.outZone, false};
    const auto m = NothingToDo(s, c.grid);
    if (c.firstLine == nullptr) {
      EXPECT_FALSE(m.has_value());
      continue;
    }
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->icon, MessageIcon::Warning);
    EXPECT_EQ(m->lines.front(), c.firstLine);
  }
  // The full no-grid message has a second line that names the missing grid portion file.
  ConversionSelection s;
  EXPECT_EQ(NothingToDo(s, false)->lines,
            (std::vector<std::string>{"NON E' STATO SELEZIONATO  ", "NESSUN FILE CONTENENTE PORZIONI DI GRIGLIA"}));
}

// Geoid heights (symbol H) go with systems 0 and 1, ellipsoidal heights (h) with 2 and 3; input
// frames begin with "Da" and output frames with "A".
TEST(Selection, CaptionsOfHeightsLabelsAndZoneNames) {
  EXPECT_EQ(InputHeightCaption(1).frame, "Da quote geoidiche");
  EXPECT_EQ(InputHeightCaption(1).symbol, "H");
  EXPECT_EQ(InputHeightCaption(3).frame, "Da quote ellissoidiche");
  EXPECT_EQ(OutputHeightCaption(0).frame, "A quote geoidiche");
  EXPECT_EQ(OutputHeightCaption(2).symbol, "h");
  EXPECT_EQ(LabelsForKind(kKindPlane).first, "N =");
  EXPECT_EQ(LabelsForKind(kKindGeographic).tipSecond, "Longitudine in sessagesimali [gg.ppssdddd]");
  // Zone names come from the system and the zone value, and for Gauss-Boaga input zone 0 is named
  // "Automatico" rather than following the input list's caption.
  EXPECT_EQ(InputZoneName(0, 0), "Automatico");
  EXPECT_EQ(InputZoneName(0, 2), "Est");
  EXPECT_EQ(InputZoneName(2, 4), "Italia");
  EXPECT_EQ(OutputZoneName(1, 3), "34");
  EXPECT_EQ(OutputZoneName(3, 0), "Automatico");
}

}  // namespace
}  // namespace prisk
