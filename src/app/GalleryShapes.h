// The gallery's pages of the shape, the indicator lamp and the blinking text. 'still': the blinking
// objects stand in one phase, for a screenshot that shows the same every time.
#pragma once

class QWidget;

QWidget *ShapeGalleryPage(bool still);
QWidget *LedGalleryPage(bool still);
QWidget *TextGalleryPage(bool still);
