#pragma once
// The pictures of the windows, painted at run time: the main window's
// background, the emblem, the program icon and the pictures of the large
// "Esegui" and "Esci" buttons.

#include <QPixmap>
#include <QSize>

namespace prisk {

QPixmap BackgroundPicture(QSize size);
QPixmap EmblemPicture(int side);
QPixmap ProgramIconPicture(int side);
QPixmap RunPicture(int side);   // a green arrow into a gear-like wheel
QPixmap ExitPicture(int side);  // a door with an arrow leaving it

// The blue of headings and titles, the red of the example windows' texts.
inline constexpr unsigned kHeadingBlue = 0x0000C0;
inline constexpr unsigned kExplanationRed = 0xC00000;

}  // namespace prisk
