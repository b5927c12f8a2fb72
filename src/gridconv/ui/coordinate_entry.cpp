/*
 * Pairs an editable line edit with a read-only DisplayBox in one QStackedLayout, so a typed
 * coordinate shows either as raw input or as formatted text in the same place. SetText, or the
 * focus leaving the entry (caught by the event filter), calls Commit, which switches to the
 * display only when there is text. A click on the display emits displayClicked first and then
 * calls Edit, which brings the entry back selected and focused.
 */
#include "gridconv/ui/coordinate_entry.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QStackedLayout>

namespace prisk {

DisplayBox::DisplayBox(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setAlignment(Qt::AlignCenter);
  // With no focus, neither Tab nor a click can put the caret in the display box, so only the entry
  // box is ever edited.
  setFocusPolicy(Qt::NoFocus);
}

void DisplayBox::mousePressEvent(QMouseEvent* event) {
  // The base handling runs before clicked is emitted, so the box still reacts as a line edit to
  // the press.
  QLineEdit::mousePressEvent(event);
  emit clicked();
}

CoordinateEntry::CoordinateEntry(const QString& entryName, const QString& displayName, QWidget* parent)
    : QWidget(parent), entry_(new QLineEdit(this)), display_(new DisplayBox(this)) {
  entry_->setObjectName(entryName);
  display_->setObjectName(displayName);
  auto* stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(entry_);
  stack->addWidget(display_);
  stack->setCurrentWidget(entry_);
  entry_->installEventFilter(this);
  connect(display_, &DisplayBox::clicked, this, [this] {
    emit displayClicked();
    Edit();
  });
  connect(entry_, &QLineEdit::returnPressed, this, &CoordinateEntry::enterPressed);
}

void CoordinateEntry::SetTip(const QString& tip) {
  entry_->setToolTip(tip);
  display_->setToolTip(tip);
}

void CoordinateEntry::SetText(const QString& text) {
  entry_->setText(text);
  Commit();
}

void CoordinateEntry::Clear() {
  entry_->clear();
  display_->clear();
  // Clear shows the entry box without giving it the focus, unlike Edit.
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(entry_);
}

void CoordinateEntry::Commit() {
  if (entry_->text().isEmpty()) {
    display_->clear();
    return;  // nothing typed: the entry box stays, ready for a value
  }
  // Without a formatter the display shows the text exactly as typed.
  display_->setText(formatter_ ? formatter_(entry_->text()) : entry_->text());
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(display_);
}

void CoordinateEntry::Edit() {
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(entry_);
  entry_->setFocus(Qt::OtherFocusReason);
  entry_->selectAll();
}

bool CoordinateEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_ && event->type() == QEvent::FocusOut) Commit();
  return QWidget::eventFilter(watched, event);
}

}  // namespace prisk
