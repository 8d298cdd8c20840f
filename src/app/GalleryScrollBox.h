// The gallery's page of the map page container: a page larger than its window on a coloured
// sheet, its transparent objects showing the sheet, unscrolled, scrolled and without a frame.
#pragma once

class QWidget;

QWidget *ScrollBoxGalleryPage();
