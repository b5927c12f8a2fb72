#pragma once
// Files as the tests compare them: all their bytes, and the lines of a text
// the system wrote (ended by CR LF).

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace prisk::testing {

// Every byte of the file; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of `text` split at CR LF, without their ends; a last line without
// one counts too.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace prisk::testing
