// Paths of chosen files: display, sameness, preparation of outputs, and the
// user's decimal separator.

#include "shell/paths.hpp"
#include "shell/platform_files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace prisk {
namespace {

namespace fs = std::filesystem;

TEST(ShortenPathForDisplay, WholeUpToTheLimitShortenedPastIt) {
  struct Case {
    std::string path;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      // 70 characters: whole; 71: head, marker, tail from its first separator.
      {"C:\\Users\\rossi\\Documenti\\rilievi\\2009\\cantiere_nord\\risultati_fina.txt", 70,
       "C:\\Users\\rossi\\Documenti\\rilievi\\2009\\cantiere_nord\\risultati_fina.txt"},
      {"C:\\Users\\rossi\\Documenti\\rilievi\\2009\\cantiere_nord\\risultati_final.txt", 70,
       "C:\\ ...  ... \\rossi\\Documenti\\rilievi\\2009\\cantiere_nord\\risultati_final.txt"},
      // The conversion window's limit: 55 whole, 56 shortened.
      {"C:\\rilievi\\2009\\cantiere_nord\\gennaio\\risultati_fin.txt", 55,
       "C:\\rilievi\\2009\\cantiere_nord\\gennaio\\risultati_fin.txt"},
      {"C:\\rilievi\\2009\\cantiere_nord\\gennaio\\risultati_fini.txt", 55,
       "C:\\ ...  ... \\2009\\cantiere_nord\\gennaio\\risultati_fini.txt"},
      // "/" separates as "\" does; a path from the root keeps the root and
      // its first folder, as "C:\" keeps the drive.
      {"/home/rossi/Universit\xC3\xA0/rilievi/2009/cantiere_nord/gennaio/risultati_fin.txt", 70,
       "/home/ ...  ... /rilievi/2009/cantiere_nord/gennaio/risultati_fin.txt"},
      {"/home/rossi/Documenti/rilievi/2009/cantiere_nord/gennaio/risultati_finali.txt", 55,
       "/home/ ...  ... /cantiere_nord/gennaio/risultati_finali.txt"},
      {"\\\\server\\rilievi\\2009\\cantiere_nord\\gennaio\\marzo\\aprile\\risultati.txt", 55,
       "\\\\server\\ ...  ... \\gennaio\\marzo\\aprile\\risultati.txt"},
      // A relative path keeps its first folder, as before.
      {"rilievi/2009/cantiere_nord/gennaio/marzo/aprile/risultati_finali.txt", 55,
       "rilievi/ ...  ... /gennaio/marzo/aprile/risultati_finali.txt"},
      // The root alone when nothing but a file follows it, or when the first
      // folder would leave too little room for the end of the path.
      {"/risultati_di_un_rilievo_molto_lungo_del_cantiere_nord_di_gennaio.txt", 55,
       "/ ...  ... rilievo_molto_lungo_del_cantiere_nord_di_gennaio.txt"},
      {"/cartella_condivisa_dal_gruppo_di_rilievo_2009/risultati.txt", 55,
       "/ ...  ... /risultati.txt"},
      // Characters, not bytes: 70 characters in 71 bytes are shown whole.
      {"C:\\Universit\xC3\xA0\\rilievi\\2009\\cantiere_nord\\gennaio\\marzo\\risultati_f.txt", 70,
       "C:\\Universit\xC3\xA0\\rilievi\\2009\\cantiere_nord\\gennaio\\marzo\\risultati_f.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenPathForDisplay(c.path, c.limit), c.shown) << c.path;
}

TEST(ShortenPathForDisplay, NoSeparatorKeepsTheLastCharactersWhole) {
  std::string name;
  for (int i = 0; i < 60; ++i) name += "\xC3\xA8";  // "è" sixty times, no separator
  std::string tail;
  for (int i = 0; i < 53; ++i) tail += "\xC3\xA8";
  EXPECT_EQ(ShortenPathForDisplay(name, 55), " ...  ... " + tail);
}

class PathsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prisk-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Touch(const std::string& name) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << "x\r\n";
    return p.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  RecordingSink sink_;
};

TEST(EqualInCapitals, AsciiAndLatin1Letters) {
  EXPECT_TRUE(EqualInCapitals("C:\\Rilievi\\Dati.TXT", "c:\\rilievi\\dati.txt"));
  EXPECT_FALSE(EqualInCapitals("C:\\Rilievi\\dati.txt", "C:\\Rilievi\\dati2.txt"));
  // Accented letters too, as capitals of Italian names are written.
  EXPECT_TRUE(EqualInCapitals("C:\\Città\\Però.txt", "C:\\CITTÀ\\PERÒ.TXT"));
  EXPECT_FALSE(EqualInCapitals("C:\\Città\\dati.txt", "C:\\Citta\\dati.txt"));
  EXPECT_FALSE(EqualInCapitals("C:\\dati\xE0.txt", "C:\\DATI\xC0.txt"));  // stray bytes stay themselves
}

// Names that differ in letter case are one file only where the file system
// says so: the platform's answer for the folder agrees with what the folder
// does with two such names.
TEST_F(PathsOnDisk, LetterCaseAsTheFileSystemCompares) {
  const std::string lower = Touch("copia_dati.txt");
  const std::string upper = Touch("COPIA_DATI.txt");
  const bool oneFile = Names().size() == 1;
  EXPECT_EQ(FolderIgnoresLetterCase(lower), oneFile);
  EXPECT_EQ(SameFile(lower, upper), oneFile);
  // Not yet on disk: the same answer from the folder alone.
  EXPECT_EQ(SameFile((dir_ / "nuovo.txt").string(), (dir_ / "NUOVO.TXT").string()), oneFile);
  EXPECT_EQ(SameFile((dir_ / "manca" / "nuovo.txt").string(), (dir_ / "MANCA" / "NUOVO.TXT").string()),
            oneFile);
  // The same text is the same file, on disk or not.
  EXPECT_TRUE(SameFile((dir_ / "nuovo.txt").string(), (dir_ / "nuovo.txt").string()));
}

TEST_F(PathsOnDisk, SameFileOnDiskWhateverTheSpelling) {
  const std::string a = Touch("dati.txt");
  const std::string b = Touch("altro.txt");
  fs::create_symlink(a, dir_ / "collegamento.txt");
  EXPECT_TRUE(SameFile(a, (dir_ / "collegamento.txt").string()));
  EXPECT_TRUE(SameFile(a, (dir_ / "." / "dati.txt").string()));
  EXPECT_FALSE(SameFile(a, b));
  EXPECT_FALSE(SameFile(a, (dir_ / "manca.txt").string()));
}

// A chosen output is checked, never deleted: the user's file stays as it was
// (a run that never happens or fails loses nothing), a read-only one only
// gains its owner's write permission, a missing one is not left behind, and
// no temporary file is either.
TEST_F(PathsOnDisk, PrepareOutputFileKeepsWhatTheUserHas) {
  const std::string existing = Touch("risultati.txt");
  const std::string readOnly = Touch("protetto.txt");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string target = Touch("vero.txt");
  fs::create_symlink("vero.txt", dir_ / "collegamento.txt");
  fs::create_symlink("mancante.txt", dir_ / "sospeso.txt");
  const std::string fresh = (dir_ / "nuovo.txt").string();

  for (const char* name : {"risultati.txt", "protetto.txt", "collegamento.txt", "sospeso.txt", "nuovo.txt"})
    EXPECT_TRUE(PrepareOutputFile((dir_ / name).string(), sink_)) << name;
  EXPECT_TRUE(sink_.messages.empty());

  EXPECT_EQ(Read(existing), "x\r\n");
  EXPECT_EQ(Read(readOnly), "x\r\n");
  if (geteuid() != 0) {  // the superuser opens it without being refused, and changes nothing
    EXPECT_EQ(fs::status(readOnly).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "collegamento.txt"));
  EXPECT_EQ(Read(target), "x\r\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "sospeso.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "mancante.txt"));  // created to try, and removed
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Names(), (std::vector<std::string>{"collegamento.txt", "protetto.txt", "risultati.txt", "sospeso.txt",
                                               "vero.txt"}));
}

// An existing file in a folder that takes no new file cannot be replaced by
// a run: refused when chosen, and left as it was.
TEST_F(PathsOnDisk, PrepareOutputFileRefusesAFileItCouldNotReplace) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const std::string existing = Touch("risultati.txt");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(PrepareOutputFile(existing, sink_));
  fs::permissions(dir_, fs::perms::owner_all);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].lines[0], "IMPOSSIBILE CREARE IL FILE");
  EXPECT_EQ(sink_.messages[0].lines[1], existing);
  EXPECT_EQ(Read(existing), "x\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"risultati.txt"});
}

TEST_F(PathsOnDisk, PrepareOutputFileReportsWhatItCannotCreate) {
  const std::string inMissingFolder = (dir_ / "non_esiste" / "risultati.txt").string();
  const std::string folder = dir_.string();
  for (const std::string& path : {inMissingFolder, folder}) {
    sink_.messages.clear();
    EXPECT_FALSE(PrepareOutputFile(path, sink_)) << path;
    ASSERT_EQ(sink_.messages.size(), 1u) << path;
    EXPECT_EQ(sink_.messages[0].icon, MessageIcon::Warning);
    ASSERT_GE(sink_.messages[0].lines.size(), 2u);
    EXPECT_EQ(sink_.messages[0].lines[0], "IMPOSSIBILE CREARE IL FILE");
    EXPECT_EQ(sink_.messages[0].lines[1], path);
  }
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(DecimalSeparator, FromTheSystemsText) {
  EXPECT_TRUE(DecimalSeparatorIsCommaFrom(","));
  EXPECT_TRUE(DecimalSeparatorIsCommaFrom(",x"));
  EXPECT_FALSE(DecimalSeparatorIsCommaFrom("."));
  EXPECT_FALSE(DecimalSeparatorIsCommaFrom(";"));
  EXPECT_FALSE(DecimalSeparatorIsCommaFrom(""));
}

TEST(DecimalSeparator, FromTheLocaleName) {
  struct Case {
    const char* name;
    char separator;
  } cases[] = {
      {"it_IT.UTF-8", ','}, {"it_IT", ','},      {"de_DE.UTF-8", ','}, {"fr_FR@euro", ','},
      {"pt_BR.UTF-8", ','}, {"ru_RU.UTF-8", ','}, {"de_CH.UTF-8", '.'}, {"it_CH.UTF-8", '.'},
      {"en_US.UTF-8", '.'}, {"en_GB", '.'},      {"C", '.'},           {"C.UTF-8", '.'},
      {"POSIX", '.'},       {"", '.'},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalSeparatorForLocaleName(c.name), c.separator) << c.name;
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DecimalSeparator, FromTheEnvironmentInPrecedenceOrder) {
  struct Case {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    char separator;
  } cases[] = {
      {"it_IT.UTF-8", "en_US.UTF-8", "en_US.UTF-8", ','},
      {"C", "it_IT.UTF-8", "it_IT.UTF-8", '.'},
      {nullptr, "it_IT.UTF-8", "en_US.UTF-8", ','},
      {"", "", "de_DE.UTF-8", ','},  // empty values do not count
      {nullptr, nullptr, "en_US.UTF-8", '.'},
      {nullptr, nullptr, nullptr, '.'},
  };
  for (const Case& c : cases) {
    ScopedEnv all("LC_ALL", c.lcAll);
    ScopedEnv numeric("LC_NUMERIC", c.lcNumeric);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(DecimalSeparatorFromEnvironment(), c.separator)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace prisk
