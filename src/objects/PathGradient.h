// The path-gradient brush of the desktop's graphics library, which Qt has not: a boundary path, a
// centre point with its colour, and colours around the boundary. The shape's octagon fill, the
// lamp's shadow, glow and body, and later the gauge's knob and the button's highlight paint with
// it.
//
// For a pixel, the ray from the centre point through the pixel leaves the boundary for the last
// time at the outline point O. The pixel's colour blends the centre colour with the boundary's
// colour at O by the pixel's share of the way from the centre to O. This also defines a centre
// outside the boundary (the lamp's shadow is centred on a corner of its rectangle). Pixels outside
// the boundary are not painted.
#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

class QPainter;

namespace tarvindo {

// The desktop's graphics library samples a pixel at its whole-numbered coordinates, Qt at the
// pixel's middle, half a pixel further right and down. Drawings in that library's geometry are
// moved by this first, a little less than half a pixel so that edges on whole numbers fall between
// pixel middles: fills with whole-numbered edges cover the same pixels either way, a line of one
// pixel on a whole-numbered coordinate (the right edge of an ellipse's frame) covers the pixel
// there instead of the one before, and gradients are sampled where that library samples them.
constexpr double GdiPixelCentre = 0.5 - 1.0 / 32;

struct TPathGradient {
  // The boundary, in the logical coordinates of the painter that fills with it; like the desktop's
  // brushes it follows the painter's transformation at the time of filling.
  QPainterPath Path;
  QPointF CenterPoint;
  QColor CenterColor = Qt::white;
  // The colours of the boundary's points in their order, blended along the lines between them;
  // points past the end of the list take its last colour. Within a curve the colour runs from its
  // start point's to its end point's.
  QList<QColor> SurroundColors{Qt::white};
  // Blends in linear light (gamma 2.2) instead of in the colours' own values.
  bool GammaCorrection = false;

  // A brush on 'path' centred on its centroid, as the desktop makes one.
  static TPathGradient FromPath(const QPainterPath &path);
};

// The centroid of the area 'path' encloses (the mean of its points when it encloses none).
QPointF PathCentroid(const QPainterPath &path);

// Fills 'area' with 'brush' through 'p', its transformation, clip and anti-aliasing included.
// Colours blend channel by channel without premultiplied alpha, as the desktop's gradients do.
void FillPathGradient(QPainter &p, const QPainterPath &area, const TPathGradient &brush);

// Strokes 'path' with a pen of 'pen''s width, caps and joins whose ink is 'brush'.
void StrokePathGradient(QPainter &p, const QPainterPath &path, const QPen &pen, const TPathGradient &brush);

} // namespace tarvindo
