// The gallery's pages of the bar graph and the round gauge, each kind on a black and on a coloured
// map page. 'still': the blinking objects stand in one phase, for a screenshot that shows the
// same every time.
#pragma once

class QWidget;

QWidget *BarGraphGalleryPage(bool still);
QWidget *GaugeGalleryPage(bool still);
