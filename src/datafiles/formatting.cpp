#include "datafiles/formatting.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "geodesy/angles.hpp"

namespace prisk {
namespace {

bool IsDigitPosition(char c) { return c == '#' || c == '0'; }

// The digits of |x| in plain decimal form, split at the point: the shortest
// decimal text that reads back as x (std::to_chars), never the binary
// expansion. "1540.7575" gives intDigits "1540", fraction "7575".
struct DecimalDigits {
  std::string intDigits;  // no leading zeros; empty for |x| < 1
  std::string fraction;   // no trailing zeros
};

DecimalDigits ShortestDecimal(double absX) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, absX, std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  // text is "d[.ddd]e[+-]XX"
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (char c : text.substr(0, ePos))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view expText = text.substr(ePos + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  DecimalDigits out;
  // The point stands after digit number exponent + 1.
  const long pointAt = static_cast<long>(exponent) + 1;
  if (pointAt <= 0) {
    out.fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
  } else if (pointAt >= static_cast<long>(digits.size())) {
    out.intDigits = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
  } else {
    out.intDigits = digits.substr(0, static_cast<std::size_t>(pointAt));
    out.fraction = digits.substr(static_cast<std::size_t>(pointAt));
  }
  while (!out.fraction.empty() && out.fraction.back() == '0') out.fraction.pop_back();
  std::size_t lead = 0;
  while (lead < out.intDigits.size() && out.intDigits[lead] == '0') ++lead;
  out.intDigits.erase(0, lead);
  return out;
}

// Rounds to `decimals` places, halves away from zero (on the magnitude: up).
// On return fraction holds exactly `decimals` digits.
void RoundDecimal(DecimalDigits& d, std::size_t decimals) {
  bool up = d.fraction.size() > decimals && d.fraction[decimals] >= '5';
  d.fraction.resize(decimals, '0');
  if (!up) return;
  // Add one unit in the last place, carrying through the fraction and the
  // integer digits.
  for (std::size_t i = d.fraction.size(); i-- > 0;) {
    if (d.fraction[i] == '9') {
      d.fraction[i] = '0';
    } else {
      ++d.fraction[i];
      return;
    }
  }
  for (std::size_t i = d.intDigits.size(); i-- > 0;) {
    if (d.intDigits[i] == '9') {
      d.intDigits[i] = '0';
    } else {
      ++d.intDigits[i];
      return;
    }
  }
  d.intDigits.insert(d.intDigits.begin(), '1');
}

// The integer part of a mask filled from the right: "0" shows 0 where no
// digit is left, "#" nothing, literals always; surplus digits go at the
// leftmost digit position (or at the end when the part has none).
std::string FillIntegerPart(std::string_view intMask, const std::string& digits) {
  std::size_t leftmost = intMask.size();
  for (std::size_t i = 0; i < intMask.size(); ++i)
    if (IsDigitPosition(intMask[i])) {
      leftmost = i;
      break;
    }
  std::string reversed;              // built right to left
  std::size_t left = digits.size();  // digits[0, left) still to place
  if (leftmost == intMask.size()) {
    for (std::size_t i = left; i-- > 0;) reversed += digits[i];
    left = 0;
  }
  for (std::size_t i = intMask.size(); i-- > 0;) {
    const char c = intMask[i];
    if (!IsDigitPosition(c)) {
      reversed += c;
      continue;
    }
    if (i == leftmost) {
      if (left == 0 && c == '0') reversed += '0';
      while (left > 0) reversed += digits[--left];
    } else if (left > 0) {
      reversed += digits[--left];
    } else if (c == '0') {
      reversed += '0';
    }
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

// Up to 15 significant digits of |x| (trailing zeros dropped) and the decimal
// exponent of the first one, after rounding to those digits.
void SignificantDigits(double absX, std::string& digits, int& exponent) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, absX, std::chars_format::scientific, 14);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t ePos = text.find('e');
  digits.clear();
  for (char c : text.substr(0, ePos))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string_view expText = text.substr(ePos + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  exponent = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
}

std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "nan";
  return x < 0 ? "-inf" : "inf";
}

}  // namespace

std::string FormatMask(double x, std::string_view mask, char decimalSeparator) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  const std::size_t point = mask.find('.');
  const std::string_view intMask = mask.substr(0, point);
  const std::string_view decMask =
      point == std::string_view::npos ? std::string_view{} : mask.substr(point + 1);
  std::size_t decimals = 0;
  for (char c : decMask)
    if (IsDigitPosition(c)) ++decimals;

  DecimalDigits digits = ShortestDecimal(std::fabs(x));
  RoundDecimal(digits, decimals);

  std::string out;
  const bool zero =
      digits.intDigits.empty() && digits.fraction.find_first_not_of('0') == std::string::npos;
  if (x < 0 && !zero) out += '-';
  out += FillIntegerPart(intMask, digits.intDigits);
  if (point != std::string_view::npos) {
    out += decimalSeparator;
    std::size_t next = 0;
    for (char c : decMask) out += IsDigitPosition(c) ? digits.fraction[next++] : c;
  }
  return out;
}

std::string AngleText(double radians, std::string_view mask, char decimalSeparator) {
  const double pi = 4 * std::atan(1.0);
  const double degrees = radians * 180 / pi;
  return FormatMask(DecimalToSexagesimal(degrees) * 10000, mask, decimalSeparator);
}

std::string GeneralNumberText(double x, char decimalSeparator) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  if (x == 0) return "0";
  std::string digits;
  int exponent = 0;
  SignificantDigits(std::fabs(x), digits, exponent);
  std::string out = x < 0 ? "-" : "";
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      out += '0';
      out += decimalSeparator;
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t intCount = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= intCount) {
        out += digits;
        out.append(intCount - digits.size(), '0');
      } else {
        out.append(digits, 0, intCount);
        out += decimalSeparator;
        out.append(digits, intCount);
      }
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += decimalSeparator;
    out.append(digits, 1);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  const int absExp = std::abs(exponent);
  if (absExp < 10) out += '0';
  out += std::to_string(absExp);
  return out;
}

std::string NumberText(double x) {
  if (std::isnan(x)) return " nan";
  return (x >= 0 ? " " : "-") + GeneralNumberText(std::fabs(x), '.');
}

std::string PrintedNumberText(double x, char decimalSeparator) {
  if (std::isnan(x)) return " nan ";
  return (x >= 0 ? " " : "-") + GeneralNumberText(std::fabs(x), decimalSeparator) + " ";
}

std::string PadLeft(std::string_view t, std::size_t w) {
  std::string out;
  if (t.size() < w) out.assign(w - t.size(), ' ');
  out += t;
  return out;
}

std::string PadRight(std::string_view t, std::size_t w) {
  std::string out(t);
  if (out.size() < w) out.append(w - out.size(), ' ');
  return out;
}

}  // namespace prisk
