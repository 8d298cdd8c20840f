// The gallery's page of the chart object: a history chart with its minimum and maximum markers, a
// parameter curve over the day with its current-time line, and the depth view, drawn from fixed
// points so that the screenshot shows the same every time.
#pragma once

class QWidget;

QWidget *ChartGalleryPage();
