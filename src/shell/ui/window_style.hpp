#pragma once
// Small helpers shared by the windows of the program: placement, title-bar
// buttons, fonts and colours of headings.

#include <QFont>
#include <QString>
#include <QStringList>
#include <Qt>

class QLabel;
class QWidget;

namespace prisk {

// A window with a title bar and a close box, without minimize or maximize.
Qt::WindowFlags DialogLikeWindowFlags();

// Moves the window to the centre of its screen.
void CentreOnScreen(QWidget* window);

// The widget keeps its place in its layout while hidden: a window laid out
// once for its largest state does not change when it comes and goes.
void RetainPlaceWhenHidden(QWidget* widget);

// Room in the label for the widest of `texts` (each may hold several lines)
// in its present font, and for at least `lines` lines: a label whose text
// changes with the user's choices keeps one size, that of its longest text.
void ReserveTextRoom(QLabel* label, const QStringList& texts, int lines = 1);

// Arial-like font of the given point size (falls back to the default sans).
QFont ArialFont(double pointSize, bool bold);

// A label with plain text (blanks kept), the given font and colour.
QLabel* MakeLabel(const QString& text, const QFont& font, unsigned rgb, QWidget* parent = nullptr);

}  // namespace prisk
