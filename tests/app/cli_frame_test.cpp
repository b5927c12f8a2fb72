// The frame of prisk3k-cli: subcommand dispatch, common options, message
// printing, option parsing.

#include <gtest/gtest.h>
#include <stdlib.h>


#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"

namespace prisk::cli {
namespace {

// What the fake subcommand saw.
struct Seen {
  // Set only inside FakeRun, so a false value after Run shows that the frame returned before
  // dispatching.
  bool ran = false;
  std::vector<std::string> args;
  CommonOptions common;
};
// Shared by FakeRun and the tests, and reset in FrameTest::SetUp so no test sees what an earlier
// one left.
Seen seen;

// The first argument picks the behaviour: "fail" sends a titled warning and an information message
// and returns kExitMessage, "bad" returns a usage error, "print" writes to the program output, and
// anything else returns kExitOk.
int FakeRun(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink) {
  seen.ran = true;
  seen.args = args;
  seen.common = common;
  if (!args.empty() && args[0] == "fail") {
    sink.Warning({"MANCA IL FILE DEI DATI", "riga con blank finali  "}, "Titolo");
    sink.Information({"PUNTI TRATTATI:  3"});
    return kExitMessage;
  }
  // The test below shows that UsageError prints the problem, prefixed with the program name, and
  // then the usage text to the run's error stream, and that it returns kExitUsage.
  if (!args.empty() && args[0] == "bad") return UsageError("Usage: prisk3k-cli fake [ARGS]", "bad argument");
  if (!args.empty() && args[0] == "print") ProgramOutput() << "risultato\n";
  return kExitOk;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen{};
    // The old value is copied before setenv replaces it, so TearDown can restore it, or unset the
    // variable if it was missing.
    if (const char* old = std::getenv("LC_ALL")) savedLcAll_ = old;
    setenv("LC_ALL", "C", 1);
  }
  void TearDown() override {
    if (savedLcAll_)
      setenv("LC_ALL", savedLcAll_->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    // A table with the single subcommand "fake", so dispatch, help and common options are tested
    // without the real commands.
    const std::vector<Subcommand> table = {
        {"fake", "a subcommand for the tests", "Usage: prisk3k-cli fake [ARGS]\n", &FakeRun}};
    return RunProgram(std::move(args), table, out_, err_);
  }

  std::ostringstream out_;
  std::ostringstream err_;
  std::optional<std::string> savedLcAll_;
};

TEST_F(FrameTest, HelpVersionAndUsageErrors) {
  EXPECT_EQ(Run({"--version"}), kExitOk);
  EXPECT_EQ(out_.str().rfind("prisk3k-cli ", 0), 0u);
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_NE(out_.str().find("fake"), std::string::npos);
  // --help after a positional argument still prints only the subcommand's usage, and FakeRun is
  // not called.
  EXPECT_EQ(Run({"fake", "x", "--help"}), kExitOk);
  EXPECT_EQ(out_.str(), "Usage: prisk3k-cli fake [ARGS]\n");
  EXPECT_FALSE(seen.ran);

  // No arguments, an unknown subcommand, a separator other than comma or point, an unknown kind,
  // and --kind without a value are each usage errors caught before dispatch.
  EXPECT_EQ(Run({}), kExitUsage);
  EXPECT_EQ(Run({"nessuno"}), kExitUsage);
  EXPECT_NE(err_.str().find("nessuno"), std::string::npos);
  EXPECT_EQ(Run({"fake", "--decimal-separator", ";"}), kExitUsage);
  EXPECT_EQ(Run({"fake", "--kind", "word"}), kExitUsage);
  EXPECT_EQ(Run({"fake", "a", "--kind"}), kExitUsage);
  EXPECT_FALSE(seen.ran);
}

TEST_F(FrameTest, SubcommandTextsGoToTheStreamsOfTheRun) {
  EXPECT_EQ(Run({"fake", "bad"}), kExitUsage);
  EXPECT_EQ(err_.str(), "prisk3k-cli: bad argument\nUsage: prisk3k-cli fake [ARGS]\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Run({"fake", "print"}), kExitOk);
  EXPECT_EQ(out_.str(), "risultato\n");
  EXPECT_EQ(err_.str(), "");
  // Outside a run the streams are the process's own again.
  EXPECT_EQ(&ProgramError(), &std::cerr);
  EXPECT_EQ(&ProgramOutput(), &std::cout);
}

TEST_F(FrameTest, CommonOptionsAnywhereAreRemoved) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> left;
    char separator;
    std::optional<FileKind> kind;
  } cases[] = {
      {{"a", "--decimal-separator", ",", "b"}, {"a", "b"}, ',', std::nullopt},
      {{"--decimal-separator=.", "a"}, {"a"}, '.', std::nullopt},
      {{"a", "--kind", "excel", "--out", "r.xls"}, {"a", "--out", "r.xls"}, '.', FileKind::Excel},
      {{"--kind=ascii", "--decimal-separator=,"}, {}, ',', FileKind::Ascii},
      {{"a", "--", "--kind", "x"}, {"a", "--", "--kind", "x"}, '.', std::nullopt},
  };
  // Every case is prefixed with "fake"; the common options must be removed wherever they stand,
  // while anything after "--" is passed on untouched.
  for (const Case& c : cases) {
    ASSERT_EQ(Run([&] {
                std::vector<std::string> a = {"fake"};
                a.insert(a.end(), c.args.begin(), c.args.end());
                return a;
              }()),
              kExitOk);
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.args, c.left);
    // With LC_ALL=C from SetUp, the separator is '.' unless an option changes it.
    EXPECT_EQ(seen.common.decimalSeparator, c.separator);
    EXPECT_EQ(seen.common.kind, c.kind);
  }
}

TEST_F(FrameTest, DecimalSeparatorDefaultsToTheEnvironment) {
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  // An Italian locale gives ',', an English one '.'.
  ASSERT_EQ(Run({"fake"}), kExitOk);
  EXPECT_EQ(seen.common.decimalSeparator, ',');
  setenv("LC_ALL", "en_US.UTF-8", 1);
  ASSERT_EQ(Run({"fake"}), kExitOk);
  EXPECT_EQ(seen.common.decimalSeparator, '.');
}

TEST_F(FrameTest, MessagesGoToStandardErrorLineByLine) {
  EXPECT_EQ(Run({"fake", "fail"}), kExitMessage);
  // A title goes on the icon's line, "[warning] Titolo"; a message without one has a bare
  // "[information]" line; trailing blanks are kept.
  EXPECT_EQ(err_.str(),
            "[warning] Titolo\n"
            "MANCA IL FILE DEI DATI\n"
            "riga con blank finali  \n"
            "[information]\n"
            "PUNTI TRATTATI:  3\n");
  EXPECT_EQ(out_.str(), "");
}

TEST(StreamSink, IconNamesAndExactLines) {
  std::ostringstream out;
  StreamSink sink(out);
  sink.Error({"NESSUN PUNTO LETTO", "  "});
  EXPECT_EQ(out.str(), "[error]\nNESSUN PUNTO LETTO\n  \n");
  // shown counts the messages written, here the one Error.
  EXPECT_EQ(sink.shown(), 1);
  // A Plain icon is printed as "[message]", and an empty title adds nothing to that line.
  sink.Show(Message{MessageIcon::Plain, {}, {"ERRORE"}});
  EXPECT_EQ(out.str(), "[error]\nNESSUN PUNTO LETTO\n  \n[message]\nERRORE\n");
}

TEST(ArgParser, OptionsAndPositionalArguments) {
  // The first list names options that take a value, the second names flags.
  ArgParser parser({"out", "report"}, {"heights"});
  ASSERT_TRUE(parser.Parse({"dati.txt", "--out", "r.txt", "--heights", "--report=rep.txt", "-", "--",
                            "--out"}));
  // "-" counts as a positional argument, and after "--" even "--out" does.
  EXPECT_EQ(parser.positional(), (std::vector<std::string>{"dati.txt", "-", "--out"}));
  EXPECT_EQ(parser.Value("out"), "r.txt");
  EXPECT_EQ(parser.ValueOr("report", "x"), "rep.txt");
  EXPECT_TRUE(parser.Has("heights"));
  EXPECT_EQ(parser.Value("missing"), std::nullopt);

  ASSERT_TRUE(parser.Parse({"a"}));  // a new parse forgets the previous one
  EXPECT_FALSE(parser.Has("out"));
  EXPECT_EQ(parser.ValueOr("out", "default"), "default");
}

// An unknown option, a value option at the end, a flag given a value and a repeated option each
// make Parse fail with an error that names the option.
TEST(ArgParser, ErrorsNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* inError;
  } cases[] = {
      {{"--colour", "x"}, "--colour"},
      {{"a", "--out"}, "--out"},
      {{"--heights=yes"}, "--heights"},
      {{"--out", "a", "--out=b"}, "--out"},
  };
  for (const Case& c : cases) {
    ArgParser parser({"out"}, {"heights"});
    EXPECT_FALSE(parser.Parse(c.args)) << c.inError;
    EXPECT_NE(parser.error().find(c.inError), std::string::npos) << parser.error();
  }
}

TEST(ParseNumberArgument, WholeArgumentOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"12.5", true, 12.5}, {"12,5", true, 12.5}, {"-4517.3", true, -4517.3}, {"+3", true, 3},
      {"1e3", true, 1000},  {".5", true, 0.5},    {"12abc", false, 0},        {"", false, 0},
      {"abc", false, 0},    {"nan", false, 0},    {"inf", false, 0},          {"+-3", false, 0},
      {"1 2", false, 0},
  };
  // A comma or a point is the decimal mark; trailing text, an empty string, nan, inf, a double
  // sign or an inner blank make the parse fail.
  for (const Case& c : cases) {
    // The sentinel is checked only on success, since a failed parse makes no promise about value.
    double value = -999;
    EXPECT_EQ(ParseNumberArgument(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace prisk::cli
