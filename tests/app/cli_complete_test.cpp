// prisk3k-cli --complete: the options read from help texts, the candidates
// offered, and the promise the completion rests on: every option a
// subcommand's help shows is one the subcommand takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"

namespace prisk::cli {
namespace {

std::string Describe(const HelpOption& o) {
  std::string text = o.name + (o.takesValue ? " value" : " flag");
  if (!o.placeholder.empty()) text += " " + o.placeholder;
  for (const std::string& c : o.choices) text += " <" + c + ">";
  return text;
}

std::vector<std::string> Described(std::string_view help) {
  std::vector<std::string> all;
  for (const HelpOption& o : OptionsInHelp(help)) all.push_back(Describe(o));
  return all;
}

TEST(OptionsInHelp, PlaceholdersChoicesAndFlagsAsTheHelpWritesThem) {
  const struct {
    const char* help;
    std::vector<std::string> options;
  } cases[] = {
      {"  --grid PATH             grid portion file\n", {"grid value PATH"}},
      {"Usage: x [--grid PATH]... [--heights] DATA\n", {"grid value PATH", "heights flag"}},
      {"  --from-coords geo|plane geographic\n", {"from-coords value <geo> <plane>"}},
      {"  --kind ascii | excel        kind of the files\n", {"kind value <ascii> <excel>"}},
      {"  --decimal-separator ,|.  the separator\n", {"decimal-separator value <,> <.>"}},
      {"  [--kind ascii|excel|gis]\n", {"kind value <ascii> <excel> <gis>"}},
      // Two blanks end the option: a description, not a value.
      {"  --heights               convert heights too\n", {"heights flag"}},
      {"  --to-zone=Z  zone\n", {"to-zone value Z"}},
      // Named again without a value: what the other mention says holds.
      {"Usage: e --from ELLIPSOID\n  --from, --to       departure and arrival\n",
       {"from value ELLIPSOID", "to flag"}},
      {"  --decimal-separator , | .   --kind ascii | excel   (see prisk3k-cli --help)\n",
       {"decimal-separator value <,> <.>", "kind value <ascii> <excel>", "help flag"}},
      // Not options: a lone "--", a word joined to the dashes, capitals after them.
      {"  -- VALUE1 VALUE2\n  sub--word --X\n", {}},
      {"with --heights, the height\n", {"heights flag"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Described(c.help), c.options) << c.help;
}

std::string FrameHelp() {
  std::ostringstream out, err;
  RunProgram({"--help"}, AllSubcommands(), out, err);
  return out.str();
}

std::vector<std::string> Complete(std::vector<std::string> words) {
  std::vector<std::string> got = CompletionCandidates(words, AllSubcommands(), FrameHelp());
  std::sort(got.begin(), got.end());
  return got;
}

bool Contains(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

TEST(CompletionCandidates, SubcommandsOptionsValuesAndFiles) {
  using V = std::vector<std::string>;
  const struct {
    V words;
    V candidates;
  } cases[] = {
      {{"pl"}, {"plane-apply", "plane-estimate"}},
      {{"--v"}, {"--version"}},
      {{"convert", "--from", ""}, {"ED50", "ETRF2000", "ETRF89", "ROMA40"}},
      {{"point", "--to", "R"}, {"ROMA40"}},
      {{"convert", "--to-coords", ""}, {"geo", "plane"}},
      {{"spatial-estimate", "--to", "W"}, {"WGS84"}},
      {{"spatial-estimate", "--from", "D"}, {"Definito_dall'utente"}},
      {{"spatial-estimate", "--from", "C"}, {"Clarke_1880"}},  // the name EllipsoidByName takes
      {{"convert", "--from-z"}, {"--from-zone"}},
      {{"convert", "--grid", ""}, {kCompleteFiles}},
      {{"convert", "--heights", "--from", "ED50", ""}, {kCompleteFiles}},
      {{"convert", "--threads", ""}, {}},  // a number
      {{"convert", "--", "--f"}, {kCompleteFiles}},
      {{"nessuno", "--f"}, {}},
  };
  for (const auto& c : cases) {
    V expected = c.candidates;
    std::sort(expected.begin(), expected.end());
    std::string typed;
    for (const std::string& w : c.words) typed += "[" + w + "]";
    EXPECT_EQ(Complete(c.words), expected) << typed;
  }
  // The options every subcommand takes, from the frame's help.
  const std::vector<std::string> planeOptions = Complete({"plane-apply", "--"});
  for (const char* o : {"--kind", "--decimal-separator", "--help"}) EXPECT_TRUE(Contains(planeOptions, o)) << o;
  EXPECT_FALSE(Contains(planeOptions, "--version"));
  EXPECT_TRUE(Contains(Complete({"plane-apply", "--kind", ""}), "excel"));
}

// The completion offers what the help shows; the help must show nothing the
// subcommand refuses: every option is given to its subcommand, with a value
// when the help shows one, and none is called unknown, refused its value or
// found wanting one.
TEST(CompletionCandidates, EveryOptionOfAHelpIsTakenByItsSubcommand) {
  const std::string frame = FrameHelp();
  for (const Subcommand& s : AllSubcommands()) {
    std::vector<HelpOption> options = OptionsInHelp(s.usage);
    for (const HelpOption& common : OptionsInHelp(frame))
      if (common.name != "version" && common.name != "help") options.push_back(common);
    for (const HelpOption& o : options) {
      if (o.name == "help") continue;
      // "--name=value": a flag refuses the value, an option that needs one
      // and is given none says so.
      std::string option = "--" + o.name;
      if (o.takesValue) option += "=" + (o.choices.empty() ? std::string("1") : o.choices.front());
      const std::vector<std::string> args = {s.name, option};
      std::ostringstream out, err;
      RunProgram(args, AllSubcommands(), out, err);
      const std::string said = err.str();
      EXPECT_EQ(said.find("unknown option"), std::string::npos) << s.name << " --" << o.name << "\n" << said;
      EXPECT_EQ(said.find("takes no value"), std::string::npos) << s.name << " --" << o.name << "\n" << said;
      EXPECT_EQ(said.find("needs a value"), std::string::npos) << s.name << " --" << o.name << "\n" << said;
    }
  }
}

}  // namespace
}  // namespace prisk::cli
