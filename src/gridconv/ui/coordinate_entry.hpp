#pragma once
// A typed coordinate of the conversion window: an entry box and, in the same
// place, a centred read-only display box that shows the stored value
// formatted. Leaving the entry box stores its text and shows the display box;
// clicking the display box brings the entry box back with the focus.

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>

namespace prisk {

// The display half: a read-only box that reports clicks.
class DisplayBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit DisplayBox(QWidget* parent = nullptr);
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class CoordinateEntry : public QWidget {
  Q_OBJECT
 public:
  // entryName and displayName: the object names of the two boxes.
  CoordinateEntry(const QString& entryName, const QString& displayName, QWidget* parent = nullptr);

  // How the stored text is shown in the display box.
  void SetFormatter(std::function<QString(const QString&)> formatter) { formatter_ = std::move(formatter); }
  void SetTip(const QString& tip);

  QLineEdit* entry() const { return entry_; }
  DisplayBox* display() const { return display_; }
  QString text() const { return entry_->text(); }
  void SetText(const QString& text);  // stores and shows formatted
  void Clear();                       // empty value, entry box shown

  // Stores the entry text and shows it formatted (what leaving the box does).
  void Commit();
  // Shows the entry box and gives it the focus.
  void Edit();

 signals:
  void displayClicked();
  void enterPressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* entry_;
  DisplayBox* display_;
  std::function<QString(const QString&)> formatter_;
};

}  // namespace prisk
