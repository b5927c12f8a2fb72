/*
 * Paints the program's pictures with QPainter at run time instead of loading image files: a
 * background of any size, and square pictures of a requested side for the emblem, the program icon
 * and the run and exit buttons. Every coordinate is a fraction of the width, height or side, so
 * one function serves any size. The square pictures start from a transparent pixmap, so the
 * corners outside the drawn shapes let the window show through. Each function paints its own
 * pixmap with its own painter and returns it; they share no state.
 */
#include "shell/ui/pictures.hpp"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

namespace prisk {

namespace {
// A new QPixmap has undefined contents, so it must be filled before painting; transparency leaves
// only the painted shapes visible.
QPixmap Transparent(int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  return pixmap;
}
}  // namespace

// A sky-to-land gradient with a faint graticule of meridians and parallels and
// a triangulation network, the subject of the program.
QPixmap BackgroundPicture(QSize size) {
  // Not filled first, because the gradient below covers the whole rectangle.
  QPixmap pixmap(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // A vertical gradient: pale at the top, a deeper blue at 55% of the height and a greenish land
  // tone at the bottom.
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0.0, QColor(232, 240, 252));
  sky.setColorAt(0.55, QColor(200, 220, 245));
  sky.setColorAt(1.0, QColor(214, 230, 205));
  p.fillRect(pixmap.rect(), sky);

  // Alpha 110 of 255 keeps the graticule faint over the gradient.
  p.setPen(QPen(QColor(150, 175, 210, 110), 1));
  const double w = size.width();
  const double h = size.height();
  // Eleven parallels at h/12 to 11h/12. The control point lies 18 pixels above the ends, so the
  // quadratic curve rises 9 pixels at mid-width (its midpoint is halfway to the control point).
  for (int i = 1; i < 12; ++i) {  // parallels, slightly curved
    const double y = h * i / 12.0;
    QPainterPath path;
    path.moveTo(0, y);
    path.quadTo(w / 2, y - 18, w, y);
    p.drawPath(path);
  }
  // Thirteen meridians. Each top end is moved away from the centre by 15% of its distance from it:
  // for w = 1400 the first runs from x = 100 at the bottom to x = 100 + (100 - 700) * 0.15 = 10 at
  // the top.
  for (int i = 1; i < 14; ++i) {  // meridians converging upwards
    const double x = w * i / 14.0;
    p.drawLine(QPointF(x + (x - w / 2) * 0.15, 0), QPointF(x, h));
  }

  // Triangulation network in the lower left.
  const QPointF pts[] = {{0.08 * w, 0.70 * h}, {0.22 * w, 0.62 * h}, {0.36 * w, 0.72 * h},
                         {0.14 * w, 0.88 * h}, {0.30 * w, 0.90 * h}};
  // The five stations and the seven edges joining them are fractions of the picture's size, so the
  // network scales with the window.
  p.setPen(QPen(QColor(90, 120, 170, 150), 1.5));
  const int edges[][2] = {{0, 1}, {1, 2}, {0, 3}, {1, 3}, {1, 4}, {2, 4}, {3, 4}};
  for (const auto& e : edges) p.drawLine(pts[e[0]], pts[e[1]]);
  // Each station gets a red triangle of fixed pixel size (apex 6 above, base 4 below), whatever
  // the picture's size.
  p.setBrush(QColor(200, 40, 40, 200));
  p.setPen(Qt::NoPen);
  for (const QPointF& pt : pts) {
    QPolygonF tri;
    tri << pt + QPointF(0, -6) << pt + QPointF(5, 4) << pt + QPointF(-5, 4);
    p.drawPolygon(tri);
  }
  return pixmap;
}

// A globe with a graticule inside a blue ring.
QPixmap EmblemPicture(int side) {
  QPixmap pixmap = Transparent(side);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by 2 pixels so the ring's pen, half of which lies outside the ellipse, stays on the
  // pixmap: for side 64 the pen is 64/24 ≈ 2.7 wide, so 1.3 pixels fall outside.
  const QRectF r(2, 2, side - 4, side - 4);
  // The gradient centre sits side/6 up and left of the disc's centre, which lights the globe from
  // the upper left.
  QRadialGradient globe(r.center() - QPointF(side / 6.0, side / 6.0), side / 1.5);
  globe.setColorAt(0, QColor(170, 210, 255));
  globe.setColorAt(1, QColor(20, 70, 160));
  p.setBrush(globe);
  p.setPen(QPen(QColor(0, 0, 140), side / 24.0));
  p.drawEllipse(r);
  p.setPen(QPen(QColor(255, 255, 255, 170), 1));
  p.setBrush(Qt::NoBrush);
  // Three meridian ellipses narrowed by 1/8, 2/8 and 3/8 of the width on each side, and three
  // pairs of parallels at the same fractions from the top and the bottom, shortened by dy/2.5 at
  // each end so that they stay near the rim.
  for (int i = 1; i <= 3; ++i) {
    const double dx = r.width() * i / 8.0;
    p.drawEllipse(r.adjusted(dx, 0, -dx, 0));
    const double dy = r.height() * i / 8.0;
    p.drawLine(QPointF(r.left() + dy / 2.5, r.top() + dy), QPointF(r.right() - dy / 2.5, r.top() + dy));
    p.drawLine(QPointF(r.left() + dy / 2.5, r.bottom() - dy),
               QPointF(r.right() - dy / 2.5, r.bottom() - dy));
  }
  // The equator, full width.
  p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
  return pixmap;
}

// Two crossed axes with a turned, scaled frame: a similarity transformation.
QPixmap ProgramIconPicture(int side) {
  QPixmap pixmap = Transparent(side);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(255, 250, 225));
  p.setPen(QPen(QColor(0, 0, 140), side / 20.0));
  p.drawRoundedRect(QRectF(1, 1, side - 2, side - 2), side / 8.0, side / 8.0);
  // A 20% margin; the two black axes meet in the lower left corner, at (m, side - m).
  const double m = side * 0.2;
  p.setPen(QPen(QColor(0, 0, 0), side / 24.0));
  p.drawLine(QPointF(m, side - m), QPointF(m, m));
  p.drawLine(QPointF(m, side - m), QPointF(side - m, side - m));
  // The origin moves to a point near the lower left and the axes turn 25° anticlockwise on screen
  // (y grows downwards), so the red pair is drawn in the turned frame, each 0.45 of the side long
  // against the black axes' 0.6.
  p.translate(side * 0.35, side * 0.65);
  p.rotate(-25);
  p.setPen(QPen(QColor(200, 0, 0), side / 24.0));
  p.drawLine(QPointF(0, 0), QPointF(0, -side * 0.45));
  p.drawLine(QPointF(0, 0), QPointF(side * 0.45, 0));
  return pixmap;
}

// A green "play" arrow over a cog wheel.
QPixmap RunPicture(int side) {
  QPixmap pixmap = Transparent(side);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(side / 2.0, side / 2.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(120, 120, 130));
  const double outer = side * 0.46;
  const double inner = side * 0.38;
  QPolygonF cog;
  // Forty-eight vertices. The radius switches every three vertices (i / 3 even gives outer), so
  // the wheel has 48 / 6 = 8 teeth.
  for (int i = 0; i < 48; ++i) {
    const double a = i * 2 * M_PI / 48;
    const double rad = (i / 3) % 2 == 0 ? outer : inner;
    cog << c + QPointF(rad * std::cos(a), rad * std::sin(a));
  }
  p.drawPolygon(cog);
  p.setBrush(QColor(235, 235, 240));
  // A light disc of radius 0.30 side covers the hub, so the arrow stands on a plain face.
  p.drawEllipse(c, side * 0.30, side * 0.30);
  p.setBrush(QColor(20, 150, 40));
  QPolygonF arrow;
  // A triangle pointing right, the usual "play" sign.
  arrow << QPointF(side * 0.38, side * 0.28) << QPointF(side * 0.72, side * 0.5)
        << QPointF(side * 0.38, side * 0.72);
  p.drawPolygon(arrow);
  return pixmap;
}

// An open door with a red arrow leaving it.
QPixmap ExitPicture(int side) {
  QPixmap pixmap = Transparent(side);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 60, 30), side / 20.0));
  p.setBrush(QColor(180, 130, 80));
  // The door frame, on the left; the darker leaf is hinged on its left edge and drawn over it.
  p.drawRect(QRectF(side * 0.12, side * 0.1, side * 0.42, side * 0.8));
  p.setBrush(QColor(120, 80, 40));
  QPolygonF leaf;
  leaf << QPointF(side * 0.12, side * 0.1) << QPointF(side * 0.34, side * 0.18)
       << QPointF(side * 0.34, side * 0.98) << QPointF(side * 0.12, side * 0.9);
  p.drawPolygon(leaf);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 20, 20));
  QPolygonF arrow;
  // Seven points: a shaft from 0.45 to 0.72 of the side, 0.12 of the side thick, then a head
  // reaching 0.95.
  arrow << QPointF(side * 0.45, side * 0.44) << QPointF(side * 0.72, side * 0.44)
        << QPointF(side * 0.72, side * 0.32) << QPointF(side * 0.95, side * 0.5)
        << QPointF(side * 0.72, side * 0.68) << QPointF(side * 0.72, side * 0.56)
        << QPointF(side * 0.45, side * 0.56);
  p.drawPolygon(arrow);
  return pixmap;
}

}  // namespace prisk
