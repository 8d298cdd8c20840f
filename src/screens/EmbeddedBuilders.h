// The builders of kind '1' that embed a viewer in the page: web pages, PDF documents, calendars and video
// players, and the text that takes a viewer's place when it cannot be made.
#pragma once

#include "Construction.h"

#include <functional>
#include <memory>

namespace tarvindo {

// Makes a viewer showing 'source', without a parent; throws when it cannot.
using TViewerFactory = std::function<std::unique_ptr<QWidget>(const QString &source)>;

// A Qt PDF view of the file 'fileName'; throws when the file cannot be opened.
std::unique_ptr<QWidget> DefaultPdfViewer(const QString &fileName);
// Replaces the maker of PDF viewers (nullptr: the default one); returns the one it replaced.
TViewerFactory SetPdfViewerFactory(TViewerFactory factory);

// Sub-kind 3: the web page at the address in Caption.
QWidget *BuildWebPage(TConstruction &c);
// Sub-kind 5: the PDF file named by Caption, or the substitute text when no viewer can be made
// (reported).
QWidget *BuildPdfDocument(TConstruction &c);
// Sub-kind 9: the month calendar with the station's holidays, read anew when it is entered.
QWidget *BuildCalendar(TConstruction &c);
// Sub-kind 10: the video player of the media address in Caption, driven by the per-cycle
// evaluation; the substitute text when no player can be made (reported).
QWidget *BuildVideoPlayer(TConstruction &c);
// The text in place of a viewer: Caption in Arial 12, centred, placed as texts are, with the
// jump click.
QWidget *BuildSubstituteText(TConstruction &c);

} // namespace tarvindo
