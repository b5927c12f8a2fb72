/*
 * Keeps every text or number a writer puts in a map keyed by (row, column), a later write to the
 * same cell replacing the earlier one, so tests can read cells back by type. Each write first
 * passes through Order, which fails the test, without stopping the write, when its row comes
 * before the previous write's row.
 */
#pragma once
// A WorkbookWriter that keeps its cells, for checking what a writer puts
// where. It insists on the writer's contract: rows in non-decreasing order.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "datafiles/workbook.hpp"

namespace prisk::testing {

class RecordingWorkbook : public WorkbookWriter {
 public:
  using Cell = std::variant<std::string, double>;

  void WriteText(int row, int column, std::string_view utf8) override {
    Order(row);
    cells[{row, column}] = std::string(utf8);
  }
  void WriteNumber(int row, int column, double value) override {
    Order(row);
    cells[{row, column}] = value;
  }
  bool Save(std::string&) override { return true; }

  std::optional<std::string> Text(int row, int column) const {
    auto it = cells.find({row, column});
    if (it == cells.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
    return std::get<std::string>(it->second);
  }
  std::optional<double> Number(int row, int column) const {
    auto it = cells.find({row, column});
    if (it == cells.end() || !std::holds_alternative<double>(it->second)) return std::nullopt;
    return std::get<double>(it->second);
  }
  // Row of the greatest key, or 0 when nothing was written.
  int LastRow() const { return cells.empty() ? 0 : cells.rbegin()->first.first; }

  std::map<std::pair<int, int>, Cell> cells;

 private:
  void Order(int row) {
    EXPECT_GE(row, lastRow_) << "row written after a later one";
    lastRow_ = row;
  }
  int lastRow_ = 0;
};

}  // namespace prisk::testing
