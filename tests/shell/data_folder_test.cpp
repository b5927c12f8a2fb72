// Where the program finds its shipped data: installed beside its bin folder,
// from the build folder in the source tree, and nowhere (an installation
// without its data).

#include "shell/data_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace prisk {
namespace {

namespace fs = std::filesystem;

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prisk-data-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* folder : {"usr/bin", "usr/share/prisk3k/grids", "opt/bin", "src/data/grids",
                               "src/build/src/app", "src/build2/src/app", "orfano/build/src/app"})
      fs::create_directories(dir_ / folder);
    fs::create_directory_symlink(dir_ / "src/build", dir_ / "collegamento");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const char* relative) const { return (dir_ / relative).lexically_normal().string(); }

  fs::path dir_;
};

TEST_F(DataFolder, InstalledBesideBinThenSourceTreeFromTheBuildFolderElseNone) {
  const DataFolderLayout fromSource{"../share/prisk3k", P("src/build"), P("src/data")};
  const DataFolderLayout sourceGone{"../share/prisk3k", P("orfano/build"), P("orfano/data")};
  const struct {
    const char* program;
    DataFolderLayout layout;
    std::string found;
  } cases[] = {
      {"usr/bin", fromSource, P("usr/share/prisk3k")},           // installed
      {"opt/bin", fromSource, ""},                               // installed, data folder missing
      {"src/build/src/app", fromSource, P("src/data")},          // run from the build folder
      {"src/build", fromSource, P("src/data")},                  // the build folder itself
      {"collegamento/src/app", fromSource, P("src/data")},       // reached through a link
      {"src/build2/src/app", fromSource, ""},                    // not within build/
      {"orfano/build/src/app", sourceGone, ""},                  // the source tree is gone
      {"usr/bin", {"", P("src/build"), P("src/data")}, ""},     // no installed place given
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindDataFolder(P(c.program), c.layout), c.found) << c.program;
  }
  EXPECT_EQ(FindDataFolder("", fromSource), "");
}

// This build's own layout: the test program runs from the build folder.
TEST(DataFolderOfThisBuild, IsTheSourceTreesDataFromTheBuildFolder) {
  const DataFolderLayout layout = BuiltDataFolderLayout();
  EXPECT_EQ(layout.installedFromProgram, "../share/prisk3k");
  EXPECT_EQ(fs::path(FindDataFolder(layout.buildFolder + "/tests/shell")),
            fs::path(PRISK_SOURCE_DIR "/data").lexically_normal());
}

}  // namespace
}  // namespace prisk
