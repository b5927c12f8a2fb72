#pragma once
// Small helpers shared by the windows of the program: placement, title-bar
// buttons, fonts and colours of headings.

#include <QFont>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

namespace prisk {

// A window with a title bar and a close box, without minimize or maximize.
Qt::WindowFlags DialogLikeWindowFlags();

// Moves the window to the centre of its screen.
void CentreOnScreen(QWidget* window);

// Arial-like font of the given point size (falls back to the default sans).
QFont ArialFont(double pointSize, bool bold);

// A label with plain text (blanks kept), the given font and colour.
QLabel* MakeLabel(const QString& text, const QFont& font, unsigned rgb, QWidget* parent = nullptr);

}  // namespace prisk
