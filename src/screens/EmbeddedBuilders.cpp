// Kind '1': the embedded objects (web page, PDF document) and the text that stands in for a viewer
// that cannot be made.
#include "EmbeddedBuilders.h"

#include "BlinkText.h"
#include "Builders.h"
#include "DataSet.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MxCalendarX.h"
#include "Rounding.h"
#include "Screens.h"
#include "VlcPlayer.h"
#include "WebBrowser.h"

#ifdef TARVINDO_HAVE_WEBENGINE
#include "WebEnginePage.h"
#endif

#include <QPdfDocument>
#include <QPdfView>

#include <stdexcept>

namespace tarvindo {

namespace {

// The size an embedded object takes when its row has none.
constexpr QSize kEmbeddedSize(320, 240);

// Position and size of an embedded object: without a Width the row is given 320 × 240 (posted)
// and the object is made that size, not zoomed.
void PlaceEmbedded(TConstruction &c, QWidget *control) {
  TDataSet &row = c.ControlsT;
  if (!row.FieldByName("Width").IsNull()) {
    PlaceControl(c, control);
    return;
  }
  const double zoom = c.Screens.Zoom();
  control->setGeometry(RoundToInt(row.FieldByName("Xpoz").AsInteger() * zoom) + c.OffsetX,
                       RoundToInt(row.FieldByName("YPoz").AsInteger() * zoom) + c.OffsetY,
                       kEmbeddedSize.width(), kEmbeddedSize.height());
  try {
    row.Edit();
    row.FieldByName("Width").SetAsInteger(kEmbeddedSize.width());
    row.FieldByName("Height").SetAsInteger(kEmbeddedSize.height());
    row.Post();
  } catch (...) {
    CancelEdit(row);
    throw;
  }
}

QString PdfLoadError(QPdfDocument::Error error) {
  switch (error) {
  case QPdfDocument::Error::FileNotFound:
    return QStringLiteral("a fájl nem található");
  case QPdfDocument::Error::InvalidFileFormat:
    return QStringLiteral("a fájl nem pdf dokumentum");
  case QPdfDocument::Error::IncorrectPassword:
    return QStringLiteral("a dokumentum jelszóval védett");
  case QPdfDocument::Error::UnsupportedSecurityScheme:
    return QStringLiteral("a dokumentum védelme nem támogatott");
  case QPdfDocument::Error::DataNotYetAvailable:
    return QStringLiteral("a dokumentum még nem érkezett meg");
  default:
    return QStringLiteral("ismeretlen hiba");
  }
}

// The view with its document. The document goes first: deleted among the view's children it would
// tell the half-destroyed view of its closing.
class TPdfViewer : public QPdfView {
 public:
  TPdfViewer() : QPdfView(nullptr), document(new QPdfDocument(this)) {}
  ~TPdfViewer() override {
    setDocument(nullptr);
    delete document;
  }

  QPdfDocument *const document;
};

TViewerFactory &PdfFactory() {
  static TViewerFactory factory = DefaultPdfViewer;
  return factory;
}

} // namespace

std::unique_ptr<QWidget> DefaultPdfViewer(const QString &fileName) {
  auto view = std::make_unique<TPdfViewer>();
  QPdfDocument *document = view->document;
  // Loading raises nothing: a file that cannot be shown is a failure of the viewer all the same.
  if (const QPdfDocument::Error error = document->load(fileName); error != QPdfDocument::Error::None)
    throw std::runtime_error(QStringLiteral("%1 (%2)").arg(PdfLoadError(error), fileName).toStdString());
  view->setDocument(document);
  view->setPageMode(QPdfView::PageMode::MultiPage);
  view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  return view;
}

TViewerFactory SetPdfViewerFactory(TViewerFactory factory) {
  TViewerFactory old = std::move(PdfFactory());
  PdfFactory() = factory ? std::move(factory) : TViewerFactory(DefaultPdfViewer);
  return old;
}

QWidget *BuildSubstituteText(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *text = CreateControl<TBlinkText>(c);
  TFont font = text->Font();
  font.Name = QStringLiteral("Arial");
  font.Size = 12;
  text->SetFont(font);
  text->SetCaptionAlignment(taCenter);
  text->SetCaption(row.FieldByName("Caption").AsString());
  if (row.FieldByName("Width").IsNull()) {
    if (text->width() < 20)
      text->SetWidth(64);
    if (text->height() < 10)
      text->SetHeight(23);
  }
  PlaceControl(c, text);
  SetJumpClick(c, text);
  return text;
}

QWidget *BuildWebPage(TConstruction &c) {
  const QString address = c.ControlsT.FieldByName("Caption").AsString();
#ifdef TARVINDO_HAVE_WEBENGINE
  QString why;
  if (WebEngineUsable(&why)) {
    auto *page = CreateControl<TWebPage>(c);
    page->setFocusPolicy(Qt::ClickFocus);
    page->Navigate(address);
    PlaceEmbedded(c, page);
    return page;
  }
#else
  const QString why = QStringLiteral("a program nélküle készült");
#endif
  // Without the engine the simple viewer stands in, told once a run.
  static bool told = false;
  if (!told) {
    told = true;
    c.Screens.Context().Runtime.Errors.WErrorInfo(QStringLiteral("A böngészőmotor nem használható (") + why +
                                                  QStringLiteral("): a weboldalak szkriptek, képek és "
                                                                 "stíluslapok nélkül látszanak."));
  }
  auto *web = CreateControl<TWebBrowser>(c);
  web->setFocusPolicy(Qt::ClickFocus);
  web->Navigate(address);
  PlaceEmbedded(c, web);
  return web;
}

QWidget *BuildCalendar(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *calendar = CreateControl<TmxCalendarX>(c);
  TErrorChannel &errors = c.Screens.Context().Runtime.Errors;
  calendar->SetErrorHook([&errors](const QString &text) { errors.WErrorInfo(text); });
  QObject::connect(calendar, &TmxCalendarX::Entered, calendar, [calendar] {
    calendar->LoadHoliDays();
    calendar->update();
  });
  calendar->SetOptions(coMonthButtonVisible | coShowFooter | coShowHeader | coShowWeekDays | coShowWeeks |
                       coTransparentButtons | coTodayButtonVisible | csUseWeekEndColor | csUseWeekEndFont |
                       coOnlyActYear);
  calendar->setFocusPolicy(Qt::ClickFocus);
  calendar->resize(calendar->sizeHint());
  if (!row.FieldByName("Width").IsNull()) {
    PlaceControl(c, calendar);
    return calendar;
  }
  // The calendar's own size as it is, whatever the zoom.
  const double zoom = c.Screens.Zoom();
  calendar->move(RoundToInt(row.FieldByName("Xpoz").AsInteger() * zoom) + c.OffsetX,
                 RoundToInt(row.FieldByName("YPoz").AsInteger() * zoom) + c.OffsetY);
  try {
    row.Edit();
    row.FieldByName("Width").SetAsInteger(calendar->width());
    row.FieldByName("Height").SetAsInteger(calendar->height());
    row.Post();
  } catch (...) {
    CancelEdit(row);
    throw;
  }
  return calendar;
}

QWidget *BuildPdfDocument(TConstruction &c) {
  try {
    std::unique_ptr<QWidget> viewer = PdfFactory()(c.ControlsT.FieldByName("Caption").AsString());
    viewer->setParent(c.Parent);
    NameControl(c, viewer.get());
    viewer->setFocusPolicy(Qt::ClickFocus);
    PlaceEmbedded(c, viewer.get());
    viewer->show();
    return viewer.release();
  } catch (...) {
    c.Screens.Context().Runtime.Errors.WErrorInfo(
        QStringLiteral("Hiba a pdf megjelenítő inicializálásakor. ") + CurrentExceptionText());
  }
  return BuildSubstituteText(c);
}

QWidget *BuildVideoPlayer(TConstruction &c) {
  try {
    std::unique_ptr<TVlcPlayer> player = MakePlayer();
    player->OldCtrl = 0;
    NameControl(c, player.get());
    player->setFocusPolicy(Qt::ClickFocus);
    PlaceEmbedded(c, player.get());
    // Parented where it is placed (a tab of a page control too), so the lookups find it there.
    player->setParent(c.Parent);
    player->show();
    return player.release();
  } catch (...) {
    c.Screens.Context().Runtime.Errors.WErrorInfo(
        QStringLiteral("Hiba a videolan megjelenítő inicializálásakor. ") + CurrentExceptionText());
  }
  return BuildSubstituteText(c);
}

} // namespace tarvindo
