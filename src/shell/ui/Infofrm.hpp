#pragma once
// The about window: title, version, what the program does, contacts. "OK" (or
// the close box) closes it and emits closed(), on which the main window
// enables itself again.

#include <QStringList>
#include <QWidget>

namespace prisk {

class Infofrm : public QWidget {
  Q_OBJECT

 public:
  explicit Infofrm(QWidget* parent = nullptr);

  // The seven items under "Prisk3k consente:", exactly as shown.
  static QStringList Items();

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool centred_ = false;
};

}  // namespace prisk
