/*
 * Implements the shared window helpers: title-bar flags with only a close box, centring in the
 * screen's free area, keeping hidden widgets' space, sizing a label for its longest text, and
 * building fonts and coloured plain-text labels.
 */
#include "shell/ui/window_style.hpp"

#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace prisk {

Qt::WindowFlags DialogLikeWindowFlags() {
  // CustomizeWindowHint makes the window manager show only the hints listed, so no minimize or
  // maximize button appears.
  return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
         Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // With no screen at all the window stays where it is.
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->frameSize().isValid() ? window->frameSize() : window->size();
  // Centre of a 1366×720 area at the origin is (682, 359); a 400×300 window goes to (482, 209).
  window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void RetainPlaceWhenHidden(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

void ReserveTextRoom(QLabel* label, const QStringList& texts, int lines) {
  // The label measures each text as it would show it.
  const QString shown = label->text();
  // Starting from the present minimum keeps any room reserved earlier.
  QSize room = label->minimumSize();
  for (const QString& text : texts) {
    label->setText(text);
    room = room.expandedTo(label->sizeHint());
  }
  label->setText(shown);
  const QMargins margins = label->contentsMargins();
  // With lines = 2, spacing 16 and zero margins the label is at least 32 high.
  room.setHeight(std::max(room.height(), lines * label->fontMetrics().lineSpacing() + margins.top() + margins.bottom()));
  label->setMinimumSize(room);
}

QFont ArialFont(double pointSize, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  return font;
}

QLabel* MakeLabel(const QString& text, const QFont& font, unsigned rgb, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  QPalette palette = label->palette();
  // QLabel draws its text in WindowText; QColor ignores the alpha byte of `rgb`.
  palette.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
  label->setPalette(palette);
  return label;
}

}  // namespace prisk
