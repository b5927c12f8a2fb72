#pragma once
// The cases both plain-text parameter readers (spatial and plane) are run
// through, so that the two tools read and refuse alike: the same lines ended
// by CR LF, LF or CR alone, and the files to refuse as the data reader
// refuses them (a folder, a line over 16 MB, NUL bytes, an endless device).

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/plain_text_reader.hpp"
#include "shell/messages.hpp"

namespace prisk::test {

struct LineEndCase {
  const char* name;
  const char* end;
};
inline const LineEndCase kParameterLineEnds[] = {{"CrLf", "\r\n"}, {"Lf", "\n"}, {"Cr", "\r"}};

inline std::string JoinLines(const std::vector<std::string>& lines, const char* end) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

struct UnreadableCase {
  std::string name;
  std::string path;
  Message message;  // the one message the reader shows
};

// Makes, in `folder`, the files a parameter reader must refuse, from the
// lines of a good parameter file.
inline std::vector<UnreadableCase> UnreadableParameterFiles(const std::string& folder,
                                                            const std::vector<std::string>& goodLines) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  std::vector<UnreadableCase> cases;
  // A folder: the data reader's message for the same folder.
  RecordingSink dataReader;
  std::vector<PointRecord> points;
  ReadPlainTextPoints(folder, PointLayout{}, 10, dataReader, points);
  cases.push_back({"Folder", folder, dataReader.messages.at(0)});
  // A file of another kind without a line end (17 MB of it).
  const std::string lineless = write("senza_fine_riga.txt", std::string(17 << 20, 'x'));
  cases.push_back({"LineOver16MB", lineless, LineTooLongMessage(lineless, TextFileRole::Parameters)});
  // The good file saved as UTF-16LE ("Unicode" in an editor), and with a NUL
  // byte in its last line.
  const std::string good = JoinLines(goodLines, "\r\n");
  std::string utf16 = "\xFF\xFE";
  for (char c : good) utf16 += std::string{c, '\0'};
  const std::string unicode = write("unicode.txt", utf16);
  cases.push_back({"Utf16", unicode, NulCharacterMessage(unicode)});
  const std::string nul = write("nullo.txt", good.substr(0, good.size() - 3) + std::string(1, '\0') + "\r\n");
  cases.push_back({"NulInTheLastLine", nul, NulCharacterMessage(nul)});
  if (std::filesystem::exists("/dev/zero")) cases.push_back({"DevZero", "/dev/zero", NulCharacterMessage("/dev/zero")});
  return cases;
}

}  // namespace prisk::test
