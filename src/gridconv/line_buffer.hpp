#pragma once
// A growing run of characters for results text: appends without the general
// machinery of std::string, so the lines of a million points are built
// quickly.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace prisk {

// A short value or a run of blanks is written in place at Room(), with
// fixed-size stores into the spare room kept after the end.
class LineBuffer {
 public:
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_.data(), size_}; }
  void clear() { size_ = 0; }
  char* data() { return data_.data(); }
  // Makes room for n more characters (and some to spare) after the end.
  void Reserve(std::size_t n) {
    if (size_ + n + kSpare > data_.size()) data_.resize(std::max(data_.size() * 2, size_ + n + kSpare));
  }
  // Where the next n characters go; there is room for them and some to spare.
  char* Room(std::size_t n) {
    Reserve(n);
    return data_.data() + size_;
  }
  // Takes the n characters written at Room().
  void Take(std::size_t n) { size_ += n; }
  // The characters written in the reserved room end at n.
  void SetSize(std::size_t n) { size_ = n; }
  void Append(std::string_view s) {
    // An empty view may hold a null pointer, which memcpy must not be given
    // even for no bytes.
    if (s.empty()) return;
    std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  void Append(char c) {
    *Room(1) = c;
    ++size_;
  }

 private:
  static constexpr std::size_t kSpare = 64;
  std::vector<char> data_;
  std::size_t size_ = 0;
};

}  // namespace prisk
