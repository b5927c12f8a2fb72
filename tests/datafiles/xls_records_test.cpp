// Legacy workbooks (.xls) built record by record and sector by sector: the
// cell records the reader takes, and damaged or hostile containers and
// streams, each of which must end quickly in the damaged-workbook failure
// with nothing printed on the terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/workbook.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ building

void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  // Stores v little-endian at s[at] and s[at+1], low byte first, and drops anything above 16 bits.
  // For example, 0x0809 becomes the bytes 09 08.
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Writes the low 16 bits first and the high 16 bits two bytes later, so 0x00001000 becomes 00 10
// 00 00.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
std::string Le16(std::uint32_t v) {
  std::string s(2, '\0');
  Put16(s, 0, v);
  return s;
}
std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  Put32(s, 0, v);
  return s;
}
// Copies the IEEE 754 bit pattern of v and emits its low 32-bit word before its high word. That
// gives the eight little-endian bytes that BIFF NUMBER and FORMULA records carry.
std::string F64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return Le32(static_cast<std::uint32_t>(bits)) + Le32(static_cast<std::uint32_t>(bits >> 32));
}

// A BIFF record is a 16-bit type, a 16-bit body length and then the body. The length is truncated
// to 16 bits, so bodies are expected to stay under 65536 bytes.
std::string Rec(std::uint16_t type, const std::string& body) { return Le16(type) + Le16(body.size()) + body; }
// The cell header holds a zero-based row, a zero-based column and a third word set to 15 in every
// cell here. The reader reports Cell(2, 3) as column 4, row 3.
std::string Cell(int row, int column) { return Le16(row) + Le16(column) + Le16(15); }
// A text as BIFF8 writes it: characters, flags (0 one byte, 1 two bytes), characters.
std::string Text8(const std::string& latin1) { return Le16(latin1.size()) + std::string(1, '\0') + latin1; }

// A Workbook stream: globals (BOF, the sheet's BOUNDSHEET, `globals`, EOF),
// then the sheet (BOF, DIMENSIONS of `rows` x `columns`, `cells`, EOF).
std::string Stream(const std::string& globals, const std::string& cells, int rows = 100, int columns = 20) {
  // BIFF8 BOF: version 0x0600, then type 0x0005 for the workbook globals; the sheet's own BOF
  // below uses 0x0010.
  const std::string bof = Rec(0x0809, Le16(0x0600) + Le16(0x0005) + std::string(12, '\0'));
  // BOUNDSHEET: a 4-byte position of the sheet's BOF (0 for now), two option bytes, then a short
  // name of length 6 with flag 0 (one byte per character).
  std::string head = bof + Rec(0x0085, Le32(0) + Le16(0) + std::string("\x06\x00", 2) + "Foglio");
  // Position of BOUNDSHEET's position field: it comes after the 20-byte BOF record and
  // BOUNDSHEET's own 4-byte header, so it sits at offset 24.
  const std::size_t boundSheet = bof.size() + 4;
  head += globals + Rec(0x000A, "");
  // DIMENSIONS: first row 0, row limit `rows` as 32-bit values, then first column 0, column limit
  // `columns` and a reserved word.
  std::string s = head + Rec(0x0809, Le16(0x0600) + Le16(0x0010) + std::string(12, '\0')) +
                  Rec(0x0200, Le32(0) + Le32(rows) + Le16(0) + Le16(columns) + Le16(0)) + cells +
                  Rec(0x000A, "");
  // Patched only now, because the sheet BOF's offset equals the finished length of `head`, globals
  // and EOF included.
  Put32(s, boundSheet, static_cast<std::uint32_t>(head.size()));
  return s;
}

// Compound-file chain markers: end of a chain, an unused sector, and a sector that holds the FAT
// itself.
constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;

// A compound file of 512-byte sectors: the stream (padded with zeros to at
// least 4096 bytes, so it lives in the FAT's sectors, not in the mini stream) from
// sector 0, then the directory (root and Workbook), then the FAT. The
// sector numbers of each part are returned for the tests to rewire.
struct Compound {
  // The whole file image; tests damage it in place before writing it out.
  std::string bytes;
  // streamSize is the padded stream length stored in the directory, and streamSectors is its
  // sector count. directory and fatSector are the ids of the first directory sector and of the
  // single FAT sector.
  std::uint32_t streamSize = 0, streamSectors = 0, directory = 0, fatSector = 0;

  // Sector ids count from the end of the 512-byte header, so sector 0 starts at byte 512 and
  // sector 8 at byte 4608.
  std::size_t SectorAt(std::uint32_t id) const { return 512 * (std::size_t{id} + 1); }
  // Each FAT entry is 4 bytes, so one sector holds the entries for ids 0 to 127.
  std::size_t FatEntry(std::uint32_t id) const { return SectorAt(fatSector) + 4 * id; }
  // Directory entries are 128 bytes, four per sector. Build lays extra directory sectors out back
  // to back, so e can run up to 4 × dirSectors − 1.
  std::size_t Entry(std::uint32_t e) const { return SectorAt(directory) + 128 * e; }
};

// Writes the name as UTF-16LE and stores its byte length, counting a terminating zero character,
// at offset 64 of the entry. "Workbook" gives 18. The terminator itself is whatever zero bytes
// already follow the name.
void Name(std::string& s, std::size_t at, const std::string& ascii) {
  for (std::size_t i = 0; i < ascii.size(); ++i) Put16(s, at + 2 * i, static_cast<unsigned char>(ascii[i]));
  Put16(s, at + 64, 2 * (ascii.size() + 1));
}

// Lays out the header, the stream sectors, the directory sectors and the FAT sector in id order,
// then chains each region in the FAT. extraDirectorySectors adds zeroed directory sectors whose
// entries tests fill in later.
Compound Build(std::string stream, std::uint32_t extraDirectorySectors = 0) {
  Compound c;
  // Rounds up to whole sectors with a floor of 4096, the mini-stream cutoff written below. For
  // example, 700 bytes become 4096 and 5000 become 5120.
  stream.resize(std::max<std::size_t>(4096, (stream.size() + 511) / 512 * 512), '\0');
  const std::size_t size = stream.size();  // zeros after the last EOF are never read
  c.streamSize = static_cast<std::uint32_t>(size);
  c.streamSectors = static_cast<std::uint32_t>(stream.size() / 512);
  // With a 4096-byte stream the directory is sector 8, the FAT sector 9, and the file holds ten
  // sectors.
  c.directory = c.streamSectors;
  const std::uint32_t dirSectors = 1 + extraDirectorySectors;
  c.fatSector = c.directory + dirSectors;
  const std::uint32_t sectors = c.fatSector + 1;
  // A single FAT sector can describe only 128 sectors.
  if (sectors > 128) throw std::runtime_error("one FAT sector only");
  std::string header(512, '\0');
  // Compound-file signature.
  std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // Minor and major version (3, for 512-byte sectors), then the byte-order mark.
  Put16(header, 24, 0x3E);
  Put16(header, 26, 3);
  Put16(header, 28, 0xFFFE);
  // Sector shift 9 (2^9 = 512) and mini-sector shift 6 (64 bytes).
  Put16(header, 30, 9);
  Put16(header, 32, 6);
  // One FAT sector, the first directory sector, the mini-stream cutoff, and no mini FAT or DIFAT
  // sectors.
  Put32(header, 44, 1);
  Put32(header, 48, c.directory);
  Put32(header, 56, 4096);
  Put32(header, 60, kEnd);
  Put32(header, 68, kEnd);
  // The header's 109 DIFAT slots: the first names the FAT sector and the rest are unused.
  for (int i = 0; i < 109; ++i) Put32(header, 76 + 4 * i, i == 0 ? c.fatSector : kFree);
  std::string directory(512 * dirSectors, '\0');
  for (std::size_t e = 0; e < directory.size() / 128; ++e) {
    // Left sibling, right sibling and child all set to none, so unused entries link nowhere.
    Put32(directory, 128 * e + 68, kFree);
    Put32(directory, 128 * e + 72, kFree);
    Put32(directory, 128 * e + 76, kFree);
  }
  Name(directory, 0, "Root Entry");
  // Type 5 marks the root storage. Its child is entry 1, and its start sector is end-of-chain
  // because there is no mini stream.
  directory[66] = 5;
  Put32(directory, 76, 1);
  Put32(directory, 116, kEnd);
  Name(directory, 128, "Workbook");
  // Type 2 marks a stream starting at sector 0. Its size is the padded length, which is a multiple
  // of 512.
  directory[128 + 66] = 2;
  Put32(directory, 128 + 116, 0);
  Put32(directory, 128 + 120, static_cast<std::uint32_t>(size));
  std::string fat(512, '\0');
  for (std::uint32_t i = 0; i < 128; ++i) Put32(fat, 4 * i, kFree);
  // Stream chain 0→1→…→n−1→end, followed by the directory's own chain.
  for (std::uint32_t i = 0; i < c.streamSectors; ++i) Put32(fat, 4 * i, i + 1 < c.streamSectors ? i + 1 : kEnd);
  for (std::uint32_t i = 0; i < dirSectors; ++i) Put32(fat, 4 * (c.directory + i), i + 1 < dirSectors ? c.directory + i + 1 : kEnd);
  // The FAT sector is marked as FAT so that no chain owns it.
  Put32(fat, 4 * c.fatSector, kFatSector);
  // Concatenated in id order, so each region's offset matches SectorAt.
  c.bytes = header + stream + directory + fat;
  return c;
}

// ------------------------------------------------------------ running

class TempFile {
 public:
  // mkstemp replaces XXXXXX to create a unique file. The descriptor is closed at once and only the
  // path is kept.
  TempFile() {
    std::string pattern = (fs::temp_directory_path() / "prisk-xls-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    close(fd);
    path_ = pattern;
  }
  ~TempFile() { fs::remove(path_); }
  const std::string& path() const { return path_; }
  // The temporary stream truncates the file and is flushed and closed at the end of the statement,
  // so the reader sees complete bytes.
  void Write(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }

 private:
  std::string path_;
};

// What `run` prints on the standard error (file descriptor 2).
std::string StandardErrorOf(const std::function<void()>& run) {
  // Flushes first, so text already buffered goes to the real stderr and not into the capture.
  std::fflush(stderr);
  TempFile capture;
  // Keeps the original descriptor 2. After dup2, anything written to descriptor 2 during run,
  // through stdio, streams or write, lands in the file.
  const int saved = dup(2);
  std::FILE* f = std::fopen(capture.path().c_str(), "wb");
  dup2(fileno(f), 2);
  run();
  // Flushes again before restoring, so text buffered during run still reaches the capture.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(f);
  std::ifstream in(capture.path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ------------------------------------------------------------ cells

TEST(XlsRecords, EachCellRecordReadsAsItsValue) {
  // SST with a total and unique count of 2: "uno" in one-byte characters, then two characters with
  // flag 1 (two bytes each), expected as "€丬".
  const std::string sst = Rec(0x00FC, Le32(2) + Le32(2) + Text8("uno") +
                                          Le16(2) + std::string(1, '\x01') + Le16(0x20AC) + Le16(0x4E2C));
  // RK values keep flags in the low two bits: bit 1 marks an integer and bit 0 divides by 100. For
  // example, (12345 << 2) | 3 reads as 123.45. The −7 case needs sign extension of the 30-bit
  // value. MULRK's third RK, with flags 0, is the high word of a double. The FORMULA whose result
  // ends FF FF, with first byte 0, takes its text from the STRING record that follows; the
  // shared-formula record between them must be skipped.
  const std::string cells =
      Rec(0x0203, Cell(0, 0) + F64(4512345.678)) +                    // NUMBER
      Rec(0x027E, Cell(0, 1) + Le32((123u << 2) | 2u)) +              // RK integer
      Rec(0x027E, Cell(0, 2) + Le32((12345u << 2) | 3u)) +            // RK integer / 100
      Rec(0x027E, Cell(0, 3) + Le32(static_cast<std::uint32_t>(-7) << 2 | 2u)) +  // negative
      Rec(0x00BD, Le16(1) + Le16(0) + Le16(15) + Le32((1u << 2) | 2u) + Le16(15) +
                      Le32((2u << 2) | 2u) + Le16(15) + Le32(0x3FF80000) + Le16(2)) +  // MULRK: 1, 2, 1.5
      Rec(0x00FD, Cell(2, 0) + Le32(0)) +                             // LABELSST
      Rec(0x00FD, Cell(2, 1) + Le32(1)) +
      Rec(0x0204, Cell(2, 2) + Text8("Citt\xE0")) +                   // LABEL, one byte a character
      Rec(0x00D6, Cell(2, 3) + Text8("ricco") + Le16(0)) +            // RSTRING
      Rec(0x0205, Cell(3, 0) + std::string("\x01\x00", 2)) +          // BOOLERR: true
      Rec(0x0205, Cell(3, 1) + std::string("\x07\x01", 2)) +          // BOOLERR: #DIV/0!
      Rec(0x0201, Cell(3, 2)) +                                       // BLANK
      Rec(0x0006, Cell(4, 0) + F64(2.5) + Le16(0) + Le32(0) + Le16(0)) +  // FORMULA, a number
      Rec(0x0006, Cell(4, 1) + std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + Le16(0) + Le32(0) + Le16(0)) +
      Rec(0x04BC, std::string(10, '\0')) +                            // a shared formula between them
      Rec(0x0207, Le16(9) + std::string(1, '\0') + "testo ") +        // its STRING, continued in UTF-16
      Rec(0x003C, std::string(1, '\x01') + Le16(0x20AC) + Le16('l') + Le16(0xE0));
  TempFile file;
  file.Write(Build(Stream(sst, cells)).bytes);
  std::string error;
  const auto book = WorkbookReader::Open(file.path(), error);
  ASSERT_TRUE(book) << error;
  // Expected texts keyed by one-based column, then row. Column 5, row 5 has no record but lies
  // inside DIMENSIONS, so it reads empty.
  const struct {
    int column, row;
    const char* text;
  } expected[] = {
      {1, 1, "4512345.678"}, {2, 1, "123"},    {3, 1, "123.45"}, {4, 1, "-7"},
      {1, 2, "1"},           {2, 2, "2"},      {3, 2, "1.5"},    {1, 3, "uno"},
      {2, 3, "€丬"},         {3, 3, "Città"},  {4, 3, "ricco"},  {1, 4, "VERO"},
      {2, 4, "#DIV/0!"},     {3, 4, ""},       {1, 5, "2.5"},    {2, 5, "testo €là"},
      {5, 5, ""},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(CellAddress(e.column, e.row));
    EXPECT_EQ(book->CellText(e.column, e.row), e.text);
  }
}

// ------------------------------------------------------------ damage

struct Damage {
  // Label shown in the trace when a case fails.
  const char* what;
  // Edits an already built file image in place.
  std::function<void(Compound&)> apply;
};

// A stream of about `size` bytes of valid cells.
std::string LargeStream(std::size_t size) {
  std::string cells;
  // Each NUMBER record is 18 bytes, so 20000 bytes take 1112 records. Rows wrap at 60000, which
  // keeps them all in column 0 here, and cell i holds the value i.
  for (int i = 0; cells.size() < size; ++i) cells += Rec(0x0203, Cell(i % 60000, i / 60000) + F64(i));
  return Stream("", cells, 65536, 256);
}

TEST(XlsDamage, HostileContainersAndStreamsAreRefusedQuickly) {
  // A LABELSST cell pointing at SST string 0, so the reader must reach the globals' SST.
  const std::string cellsWithSst = Rec(0x00FD, Cell(0, 0) + Le32(0));
  const Damage cases[] = {
      {"a FAT whose stream chain loops back",
       [](Compound& c) { Put32(c.bytes, c.FatEntry(c.streamSectors - 1), 0); }},
      {"a directory chain that loops",
       [](Compound& c) { Put32(c.bytes, c.FatEntry(c.directory), c.directory); }},
      {"one sector listed as every next sector of the stream",
       [](Compound& c) {
         // Every stream sector's next is 3, so the chain becomes 0→3→3→….
         for (std::uint32_t i = 0; i < c.streamSectors; ++i) Put32(c.bytes, c.FatEntry(i), 3);
       }},
      {"a FAT sector count far past the file",
       [](Compound& c) { Put32(c.bytes, 44, 0x00FFFFFF); }},
      {"the FAT sector listed 109 times",
       [](Compound& c) {
         // The header claims 109 FAT sectors, all the same sector.
         Put32(c.bytes, 44, 109);
         for (int i = 0; i < 109; ++i) Put32(c.bytes, 76 + 4 * i, c.fatSector);
       }},
      {"a mini-sector shift of 40", [](Compound& c) { Put16(c.bytes, 32, 40); }},
      {"a sector shift of 31", [](Compound& c) { Put16(c.bytes, 30, 31); }},
      {"a stream longer than its chain",
       [](Compound& c) { Put32(c.bytes, c.Entry(1) + 120, c.streamSectors * 512 + 4096); }},
      {"a stream larger than the file", [](Compound& c) { Put32(c.bytes, c.Entry(1) + 120, 0x7FFFFFFF); }},
      {"a directory link outside the directory", [](Compound& c) { Put32(c.bytes, c.Entry(1) + 72, 4000); }},
      {"a directory entry that is its own sibling", [](Compound& c) { Put32(c.bytes, c.Entry(1) + 72, 1); }},
      {"no Workbook stream", [](Compound& c) { Name(c.bytes, c.Entry(1), "Libro"); }},
  };
  TempFile file;
  for (const auto& d : cases) {
    SCOPED_TRACE(d.what);
    // Rebuilt for every case, so each damage is applied alone to an intact file.
    Compound c = Build(Stream(Rec(0x00FC, Le32(1) + Le32(1) + Text8("a")), cellsWithSst));
    d.apply(c);
    file.Write(c.bytes);
    std::string error;
    // The Open call runs inside the capture; a refusal must print nothing.
    const std::string printed = StandardErrorOf([&] { EXPECT_FALSE(WorkbookReader::Open(file.path(), error)); });
    EXPECT_EQ(WorkbookErrorMessage(error).lines,
              (std::vector<std::string>{"LA CARTELLA DI LAVORO E' DANNEGGIATA", "NEL FILE " + file.path()}));
    EXPECT_EQ(printed, "");
  }
}

TEST(XlsDamage, RecordsThatPromiseMoreThanTheyHoldAreRefused) {
  const std::string one = Rec(0x00FD, Cell(0, 0) + Le32(0));
  // Each case puts its bytes in the globals or the sheet cells. Two cases are then reshaped by
  // name in the loop.
  const struct {
    const char* what;
    std::string globals, cells;
  } cases[] = {
      {"an SST announcing more strings than it holds",
       Rec(0x00FC, Le32(1000) + Le32(1000) + Text8("a") + Text8("b")), one},
      {"an SST string longer than the record", Rec(0x00FC, Le32(1) + Le32(1) + Le16(60000) + "\x00" "abc"), one},
      {"an SST string running into a missing CONTINUE",
       Rec(0x00FC, Le32(1) + Le32(1) + Le16(10) + std::string(1, '\0') + "abc"), one},
      {"a LABEL longer than its record", "", Rec(0x0204, Cell(0, 0) + Le16(500) + std::string(1, '\0') + "abc")},
      {"a MULRK whose last column does not match its length", "",
       Rec(0x00BD, Le16(0) + Le16(0) + Le16(15) + Le32(2) + Le16(9))},
      {"a cell before the DIMENSIONS", "", ""},
      {"a record running past the stream", "", Le16(0x0203) + Le16(14) + "short"},
  };
  TempFile file;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string stream = Stream(c.globals, c.cells);
    // Matches the DIMENSIONS that Stream wrote with its default 100 × 20 and inserts a NUMBER
    // record ahead of it.
    if (std::string(c.what) == "a cell before the DIMENSIONS") {
      // The number record moved before the DIMENSIONS record.
      const std::string dims = Rec(0x0200, Le32(0) + Le32(100) + Le16(0) + Le16(20) + Le16(0));
      const std::size_t at = stream.find(dims);
      stream.insert(at, Rec(0x0203, Cell(0, 0) + F64(1)));
    }
    // Cuts the stream right after the truncated record, dropping the sheet's EOF; Build then pads
    // with zeros.
    if (std::string(c.what) == "a record running past the stream") stream = stream.substr(0, stream.rfind(c.cells) + c.cells.size());
    file.Write(Build(stream).bytes);
    std::string error;
    EXPECT_FALSE(WorkbookReader::Open(file.path(), error));
    EXPECT_EQ(WorkbookErrorMessage(error).lines.at(0), "LA CARTELLA DI LAVORO E' DANNEGGIATA");
  }
}

// Shapes that used to cost time or memory out of proportion to the file:
// many directory entries naming one long chain, and a directory tree that is
// one long list. Each ends quickly.
TEST(XlsDamage, ManyEntriesOnOneChainAndADeepDirectoryEndQuickly) {
  TempFile file;
  // One clock covers both opens below.
  const auto started = std::chrono::steady_clock::now();
  {
    // 60 directory sectors (240 entries) beyond the first, every entry a
    // stream on the Workbook's chain, in a balanced tree below the root.
    Compound c = Build(LargeStream(20000), 60);
    // 61 directory sectors of four entries each make 244 entries; entry 0 is the root.
    const std::uint32_t entries = 61 * 4;
    for (std::uint32_t e = 1; e < entries; ++e) {
      Name(c.bytes, c.Entry(e), e == 1 ? "Workbook" : "S" + std::to_string(e));
      c.bytes[c.Entry(e) + 66] = 2;
      Put32(c.bytes, c.Entry(e) + 116, 0);
      Put32(c.bytes, c.Entry(e) + 120, c.streamSize);
      // Heap layout: entry e has children 2e and 2e+1, so the tree below root child 1 is about
      // eight levels deep. Every entry claims the Workbook's whole chain from sector 0.
      Put32(c.bytes, c.Entry(e) + 68, 2 * e < entries ? 2 * e : kFree);
      Put32(c.bytes, c.Entry(e) + 72, 2 * e + 1 < entries ? 2 * e + 1 : kFree);
    }
    file.Write(c.bytes);
    std::string error;
    EXPECT_FALSE(WorkbookReader::Open(file.path(), error));
    EXPECT_EQ(WorkbookErrorMessage(error).lines.at(0), "LA CARTELLA DI LAVORO E' DANNEGGIATA");
    // The same directory as one list of right siblings: too deep.
    for (std::uint32_t e = 1; e < entries; ++e) {
      Put32(c.bytes, c.Entry(e) + 68, kFree);
      Put32(c.bytes, c.Entry(e) + 72, e + 1 < entries ? e + 1 : kFree);
      Put32(c.bytes, c.Entry(e) + 120, e == 1 ? c.streamSize : 0);
      Put32(c.bytes, c.Entry(e) + 116, e == 1 ? 0 : kEnd);
    }
    file.Write(c.bytes);
    const auto book = WorkbookReader::Open(file.path(), error);
    ASSERT_TRUE(book) << error;  // 240 entries in a list are within bounds
    // Cell value 1 sits at zero-based row 1 of column 0.
    EXPECT_EQ(book->CellText(1, 2), "1");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(XlsLimits, AFileLargerThanTheFormatCanNeedIsRefusedBeforeItIsRead) {
  TempFile file;
  {
    // A sparse file: its size is there, its bytes are never read.
    std::ofstream out(file.path(), std::ios::binary);
    out << Build(LargeStream(1000)).bytes;
  }
  // Grows the file to 512 MiB plus one byte (536870913). The extension is zero-filled and may be
  // sparse where the file system allows it.
  fs::resize_file(file.path(), (std::uintmax_t{512} << 20) + 1);
  std::string error;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(WorkbookReader::Open(file.path(), error));
  // The bound of 200 ms means the size must be judged without reading the bytes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  EXPECT_EQ(WorkbookErrorMessage(error).lines,
            (std::vector<std::string>{"LA CARTELLA DI LAVORO SUPERA I 512 MB: E' TROPPO GRANDE PER ESSERE LETTA",
                                      "NEL FILE " + file.path()}));
}

}  // namespace
}  // namespace prisk
