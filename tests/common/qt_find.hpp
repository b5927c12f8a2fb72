#pragma once
// Window tests find the controls by their names; a missing one ends the test
// program at once, naming the control and the window.

#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace prisk::testing {

template <typename T>
T* Find(QWidget* w, const QString& name) {
  T* child = w->findChild<T*>(name);
  if (child == nullptr) qFatal("no %s in %s", qPrintable(name), qPrintable(w->objectName()));
  return child;
}

}  // namespace prisk::testing
