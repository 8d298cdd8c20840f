// The widgets of the chart pages: the trend tab's top panel, its settings panel with the lines
// grid, and the settings sub-page "Grafikon" with the pages grid.
#include "DataEditors.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "FormPlacement.h"
#include "GrafikonDrawing.h"
#include "GrafikonPictures.h"
#include "RowBinder.h"
#include "SettingsGrid.h"
#include "SqlDataSet.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <map>
#include <set>

namespace tarvindo {

namespace {

// Builds three groups of widgets and ties them to two data sets, the chart pages and the lines of
// a page. Row binders carry the fields of the current page between the data set and the editors,
// while the two grids show the same data sets through TGrafikonModel, with delegates for the
// columns that need their own editor. Choosing a grid row passes that row to the model, and
// signals of the data sets make the bound editors load again. Button clicks are handed to methods
// of TTrends or of its helpers inside Guarded. The grids are also kept in a list, so that their
// column widths can be saved later, and the settings grid keeps the query of possible parents in
// step with the focused page.
QColor ColorOfValue(int c) {
  return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// A grid of a chart table: only 'editable' fields take edits, colour fields show their colour, and
// rows whose 'Visible' field is not true (when the table has one) are drawn disabled.
class TGrafikonModel : public TDataSetModel {
 public:
  // The place of 'Visible' is looked up once, when the model is made; data() takes a negative
  // index as a table without that field and then greys no row.
  TGrafikonModel(TDataSet *d, std::set<QString> editable, std::set<QString> colors, QObject *parent)
      : TDataSetModel(d, parent), editable(std::move(editable)), colors(std::move(colors)),
        visibleField(d->TableDef().IndexOf(QStringLiteral("Visible"))) {}

  // Colour fields are handled before the greying, so a line that is not visible still shows its
  // own colour in the colour cell while the rest of its row turns grey. Whatever neither step
  // answers goes to the base model.
  QVariant data(const QModelIndex &index, int role) const override {
    const int f = FieldOfColumn(index.column());
    const TRecord *r = index.isValid() ? Row(index.row()) : nullptr;
    if (r && f >= 0 && colors.count(DataSet()->TableDef().fields[f].name)) {
      const QVariant v = (*r)[f];
      // The stored number holds red in its lowest byte, then green, then blue: 255 gives pure red
      // and 16711680 (255 * 65536) pure blue. A null colour paints nothing here and falls through
      // to the greying or to the base model.
      if (role == Qt::BackgroundRole && !v.isNull())
        return ColorOfValue(v.toInt());
      // The number itself would otherwise be written over the colour. Only the display text is
      // blanked; the edit role still reaches the base model, and TColorDelegate reads the value
      // through it.
      if (role == Qt::DisplayRole)
        return QVariant();
    }
    // A null 'Visible' counts as not true, so such a row is grey as well. This changes the colours
    // only: flags() does not look at the field, and the row can still be selected and edited.
    if (r && visibleField >= 0 && !(*r)[visibleField].toBool()) {
      if (role == Qt::BackgroundRole)
        return QColor(Qt::lightGray);
      if (role == Qt::ForegroundRole)
        return QColor(Qt::gray);
    }
    return TDataSetModel::data(index, role);
  }
  // The captions go by field name and serve both grids: 'LeftAxis' is a column of the lines grid,
  // 'Dim3' one of the pages grid.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    // The grid's own captions where the field's label is not what the column shows.
    static const std::map<QString, QString> captions{
        {QStringLiteral("LeftAxis"), QStringLiteral("Bal lépték")},
        {QStringLiteral("Dim3"), QStringLiteral("3D")}};
    const int f = FieldOfColumn(section);
    // The field index is tested before it is used, because a section without a field has no entry
    // in the table's field list.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && f >= 0) {
      const auto it = captions.find(DataSet()->TableDef().fields[f].name);
      if (it != captions.end())
        return it->second;
    }
    return TDataSetModel::headerData(section, o, role);
  }
  // Editing is only taken away here, not granted: a cell that the base model holds read-only stays
  // so even when its field is in 'editable'.
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags fl = TDataSetModel::flags(index);
    const int f = FieldOfColumn(index.column());
    if (f < 0 || !editable.count(DataSet()->TableDef().fields[f].name))
      fl &= ~Qt::ItemIsEditable;
    return fl;
  }

 private:
  // Both sets hold field names, not column numbers, so the columns can be reordered without
  // touching them.
  std::set<QString> editable, colors;
  int visibleField;
};

// The button belongs to 'parent'; the layout just places it at its end, so the order of the calls
// is the order on the screen. The returned pointer is for connecting or hiding the button, not for
// deleting it.
QPushButton *Button(QWidget *parent, QLayout *layout, const char *name, const QString &caption) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  layout->addWidget(b);
  return b;
}

// A colour column edited with the colour list.
class TColorDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
    return new TColorCombo(parent);
  }
  // The edit role is asked for because the display role of a colour field is empty in
  // TGrafikonModel.
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    if (auto *combo = qobject_cast<TColorCombo *>(editor))
      combo->SetColorValue(index.data(Qt::EditRole));
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    auto *combo = qobject_cast<TColorCombo *>(editor);
    // Closing the list on the colour it was opened with writes nothing, so merely looking at the
    // choices does not reach the model.
    if (combo && CompareValues(combo->ColorValue(), index.data(Qt::EditRole)) != 0)
      model->setData(index, combo->ColorValue(), Qt::EditRole);
  }
};

// The Delete key clears the choice of a lookup box, as a choice of the user.
class TClearOnDelete : public QObject {
 public:
  using QObject::QObject;
  // The filter acts on a key press on a lookup box and lets every other event pass. The empty
  // value is set first and KeyEdited is emitted after it, so those who listen read the cleared
  // choice. Returning true keeps the key from the box itself.
  bool eventFilter(QObject *watched, QEvent *e) override {
    auto *combo = qobject_cast<TLookupCombo *>(watched);
    if (combo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
      combo->SetKeyValue(QVariant());
      emit combo->KeyEdited();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }
};

// Where the main window's grids keep their column widths.
const QString kGridSection = QStringLiteral("TMainForm");

// The name is checked before the data set is asked for, so an absent lookup table comes back as
// nullptr, and the grid columns that would use it are then set up without it.
TDataSet *Lookup(TDm &dm, const char *component) {
  const QString name = QString::fromLatin1(component);
  return dm.HasDataSet(name) ? &dm.DataSet(name) : nullptr;
}

} // namespace

// Each of the three parts is built only when the host offers a place for it, so a host may leave
// any of them out. To be called once: another call would add a second set of widgets and
// connections. The settings sub-page takes treeGrafQ by reference, so that query must exist by
// then.
void TTrends::BuildViews() {
  TDataSet &pages = Pages();
  TDataSet &lines = Lines();

  // The trend tab's top panel, under the chart tabs.
  if (QWidget *tab = host.GrafikonTab()) {
    auto *top = new QWidget(tab);
    top->setObjectName(QStringLiteral("GrafikonTopPanel"));
    // Its buttons may be cut on a narrow window; they must not widen the main window's least width.
    top->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(top);
    auto *setBtn = new QToolButton(top);
    setBtn->setObjectName(QStringLiteral("GrafikonSetBtn"));
    setBtn->setText(QStringLiteral("Beállítások"));
    setBtn->setCheckable(true);
    row->addWidget(setBtn);
    grafikonSetBtn = setBtn;
    // The toggled signal also comes when the button is checked from code, not just on a click.
    // With 'top' as the context object, the connection ends when the panel is destroyed.
    QObject::connect(setBtn, &QToolButton::toggled, top,
                     [this](bool on) { Guarded([this, on] { GrafikonSetBtnClick(on); }); });
    auto *topBinder = new TRowBinder(pages, top);
    topBinder->SetAutoEdit(true);
    // What the interval box, the emphasis box and the check boxes change is posted at once; the
    // window's ends stay in edit until the next drawing posts them.
    const auto postPage = [this] {
      // The state is asked when the change arrives: with no edit open there is nothing to post,
      // and the call does nothing.
      Guarded([this] {
        TDataSet &p = Pages();
        if (p.State() == TDataSetState::Edit)
          p.Post();
      });
    };
    for (const auto &[name, caption, field] : {std::tuple{"GrafikonStartTime", "Kezd", "StartTime"},
                                               std::tuple{"GrafikonEndTime", "Vége", "EndTime"}}) {
      row->addWidget(new QLabel(QString::fromUtf8(caption), top));
      auto *edit = new QDateTimeEdit(top);
      edit->setObjectName(QString::fromLatin1(name));
      edit->setCalendarPopup(true);
      edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd HH:mm"));
      // No postPage here, unlike the boxes below: a change of a date only restarts the timer.
      topBinder->BindDateTime(edit, QString::fromLatin1(field), [this] { RestartGrafikonStartTimer(); });
      row->addWidget(edit);
    }
    row->addWidget(new QLabel(QStringLiteral("Intervallum"), top));
    auto *interval = new TLookupCombo(top);
    interval->setObjectName(QStringLiteral("GrafikonIntervall"));
    interval->SetSource(Lookup(dm, "IntervallT"), {QStringLiteral("IdoStr")}, QStringLiteral("IdoValue"));
    // The post comes before the restart, so that the new interval is in the stored row when the
    // timer runs out.
    topBinder->BindLookup(interval, QStringLiteral("Intervallum"), [this, postPage] {
      postPage();
      RestartGrafikonStartTimer();
    });
    row->addWidget(interval);
    row->addWidget(new QLabel(QStringLiteral("Kiemelt"), top));
    auto *emphasized = new TLookupCombo(top);
    emphasized->setObjectName(QStringLiteral("GrafikonEmphaSized"));
    emphasized->setMinimumContentsLength(12);
    // The list is the lines data set itself, the same rows that the settings panel's grid shows;
    // the page's field holds the ID of the chosen line.
    emphasized->SetSource(&lines, {QStringLiteral("ValueName")}, QStringLiteral("ID"));
    topBinder->BindLookup(emphasized, QStringLiteral("EmphaSized"), [this, postPage] {
      postPage();
      RestartGrafikonStartTimer();
    });
    // Installing a filter does not hand over its ownership, so the box is made its parent and the
    // two are destroyed together.
    emphasized->installEventFilter(new TClearOnDelete(emphasized));
    row->addWidget(emphasized);
    for (const auto &[name, caption, field] :
         {std::tuple{"TrendCheck", "Trendel", "Trend"}, std::tuple{"MinMaxCheck", "Min/Max", "MinMax"}}) {
      auto *box = new QCheckBox(QString::fromUtf8(caption), top);
      box->setObjectName(QString::fromLatin1(name));
      row->addWidget(box);
      topBinder->BindCheck(box, QString::fromLatin1(field), postPage);
      // The min/max table shows as its box says, also as the box shows another page.
      if (QLatin1String(field) == QLatin1String("MinMax"))
        QObject::connect(box, &QCheckBox::toggled, top, [this](bool on) {
          // The host is asked at each toggle instead of once at building, so the panel may be
          // absent.
          if (QWidget *panel = host.GrafikonMinMaxPanel())
            panel->setVisible(on);
        });
    }
    QObject::connect(Button(top, row, "StartGrafikonBtn", QStringLiteral("Start grafikon")),
                     &QPushButton::clicked, top,
                     [this] { Guarded([this] { drawing->StartGrafikonBtnClick(); }); });
    QObject::connect(Button(top, row, "UjGrafikonBtn2", QStringLiteral("Új grafikon")), &QPushButton::clicked,
                     top, [this] { Guarded([this] { UjGrafikonBtn2Click(); }); });
    QPushButton *del = Button(top, row, "DelGrafikonBtn2", QStringLiteral("Törlés"));
    QObject::connect(del, &QPushButton::clicked, top,
                     [this] { Guarded([this] { DelGrafikonBtn2Click(); }); });
    delGrafikonBtn2 = del;
    QObject::connect(Button(top, row, "GrafikonExportBtn", QStringLiteral("Export")), &QPushButton::clicked,
                     top, [this] { Guarded([this] { drawing->GrafikonExportBtnClick(); }); });
    // Printing the page and showing it as a table have no behaviour: their buttons stay hidden.
    Button(top, row, "PrintGrafikonBtn", QStringLiteral("Nyomtat"))->hide();
    Button(top, row, "GrafikonToTablazatBtn", QStringLiteral("Táblázat"))->hide();
    row->addStretch(1);
    // Another page, or the page stored anew (the drawing moves its window): the editors show it.
    for (auto signal : {&TDataSet::Scrolled, &TDataSet::DataChanged})
      QObject::connect(&pages, signal, topBinder, [topBinder] { topBinder->Load(); });
    QObject::connect(&pages, &TDataSet::RowChanged, topBinder, [topBinder] { topBinder->Load(); });
    // The signals tell of later changes only; the row that is current now has to be loaded by
    // hand.
    topBinder->Load();
    // Index 1 places the panel after the first item of the tab's layout. With a layout of another
    // kind it stays a child of the tab, outside the layout.
    if (auto *box = qobject_cast<QBoxLayout *>(tab->layout()))
      box->insertWidget(1, top);
    views.emplace_back(top);
    if (QTabWidget *mainPages = host.Pages())
      QObject::connect(mainPages, &QTabWidget::currentChanged, top, [this, mainPages, tab] {
        // The widget is compared, not its index, so the test holds when tabs are added or moved.
        if (mainPages->currentWidget() == tab)
          GrafikonTabShow();
      });
  }

  // The settings panel: the page's name, axes and colours, and its lines.
  if (QWidget *panel = host.GrafikonSetPanel()) {
    auto *content = new QWidget(panel);
    // The page's fields and grid must not enlarge the main window's least size.
    content->setObjectName(QStringLiteral("GrafikonSetContent"));
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *column = new QVBoxLayout(content);
    auto *form = new QFormLayout;
    column->addLayout(form);
    // A second binder on the same pages data set: this panel and the top panel edit different
    // fields of one and the same row.
    auto *binder = new TRowBinder(pages, content);
    binder->SetAutoEdit(true);
    auto *name = new QLineEdit(content);
    name->setObjectName(QStringLiteral("GrafikonNameEdit"));
    binder->BindText(name, QStringLiteral("Grafikon"));
    form->addRow(QStringLiteral("Grafikon neve"), name);
    // The hint tells the user that emptying the minimum and maximum brings back the automatic
    // scale; all four limit editors carry it.
    const QString hint = QStringLiteral("Automatikus léptékhez törölje ki a minimum és a maximum értékeket.");
    for (const auto &[caption, field] : {std::pair{"Bal lépték min", "MinimumLeft"},
                                         {"Max", "MaximumLeft"},
                                         {"Jobb lépték min", "MinimumRight"},
                                         {"Max", "MaximumRight"}}) {
      auto *edit = new TNumberEdit(content);
      // The object names are made from the field names: 'MinimumLeft' gives 'MinimumLeftEdit', and
      // the colour boxes below get 'Combo' in the same way.
      edit->setObjectName(QString::fromLatin1(field) + QStringLiteral("Edit"));
      edit->setToolTip(hint);
      binder->BindNumber(edit, QString::fromLatin1(field));
      form->addRow(QString::fromUtf8(caption), edit);
    }
    auto *dim3 = new QCheckBox(QStringLiteral("3D grafikon"), content);
    binder->BindCheck(dim3, QStringLiteral("Dim3"));
    form->addRow(dim3);
    for (const auto &[caption, field] : {std::pair{"Háttér", "BackGroundColor"},
                                         {"Betű", "ForeColor"},
                                         {"Rács bal", "GridLeftColor"},
                                         {"Jobb", "GridColor"}}) {
      auto *color = new TColorCombo(content);
      color->setObjectName(QString::fromLatin1(field) + QStringLiteral("Combo"));
      binder->BindColor(color, QString::fromLatin1(field));
      form->addRow(QString::fromUtf8(caption), color);
    }
    QObject::connect(&pages, &TDataSet::Scrolled, binder, [binder] { binder->Load(); });
    binder->Load();

    auto *view = new QTableView(content);
    view->setObjectName(QStringLiteral("GrafikonLinesView"));
    // ValueName and ValueID are shown below but are not in the editable set, so these two columns
    // are read-only.
    auto *model = new TGrafikonModel(
        &lines, {"Color", "LineStyle", "LineWidth", "LeftAxis", "Offset", "TimeOffset", "Average"}, {"Color"},
        view);
    // The delegates below are set by column number, counted from 0 in this list: Color is 1,
    // LineStyle 2, LineWidth 3, TimeOffset 6 and Average 7. A column inserted or moved here needs
    // those numbers changed too.
    model->SetColumns({"ValueName", "Color", "LineStyle", "LineWidth", "LeftAxis", "Offset", "TimeOffset",
                       "Average", "ValueID"});
    if (TDataSet *t = Lookup(dm, "LineStyleT"))
      model->SetDisplayLookup(QStringLiteral("LineStyle"), t, QStringLiteral("ID"), QStringLiteral("Style"));
    // This covers showing only: the text IdoStr stands for the stored IdoValue. Editing is set up
    // apart, by the delegate of column 6 on the same table, and both are left out when the table
    // is absent.
    if (TDataSet *t = Lookup(dm, "Intervall2T"))
      model->SetDisplayLookup(QStringLiteral("TimeOffset"), t, QStringLiteral("IdoValue"),
                              QStringLiteral("IdoStr"));
    if (TDataSet *t = Lookup(dm, "AvgT"))
      model->SetDisplayLookup(QStringLiteral("Average"), t, QStringLiteral("ID"), QStringLiteral("Style"));
    view->setModel(model);
    // A view does not own its column delegates, so each is given the view as its parent and goes
    // with it.
    view->setItemDelegateForColumn(1, new TColorDelegate(view));
    view->setItemDelegateForColumn(2, new TLinePictureDelegate(TLinePicture::Style, view));
    view->setItemDelegateForColumn(3, new TLinePictureDelegate(TLinePicture::Width, view));
    if (TDataSet *t = Lookup(dm, "Intervall2T"))
      view->setItemDelegateForColumn(
          6, new TLookupDelegate(*t, QStringLiteral("IdoValue"), QStringLiteral("IdoStr"), true, view));
    if (TDataSet *t = Lookup(dm, "AvgT"))
      view->setItemDelegateForColumn(
          7, new TLookupDelegate(*t, QStringLiteral("ID"), QStringLiteral("Style"), false, view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [model](const QModelIndex &current) {
                       // The current index becomes invalid when the grid empties or is reset; no
                       // row is passed on then.
                       if (current.isValid())
                         model->SelectRow(current.row());
                     });
    column->addWidget(view, 1);
    // Comes after the model is set, because the header has no sections to size before that.
    RestoreColumnWidths(view, kGridSection);
    grids.emplace_back(view);

    auto *tools = new QHBoxLayout;
    column->addLayout(tools);
    QObject::connect(Button(content, tools, "GrafikonAddLineBtn", QStringLiteral("Új változó")),
                     &QPushButton::clicked, content,
                     [this] { Guarded([this] { GrafikonAddLineBtnClick(); }); });
    QObject::connect(Button(content, tools, "GrafikonModLineBtn", QStringLiteral("Módosít")),
                     &QPushButton::clicked, content,
                     [this] { Guarded([this] { GrafikonModLineBtnClick(); }); });
    QObject::connect(Button(content, tools, "GrafikonDelLineBtn", QStringLiteral("Töröl")),
                     &QPushButton::clicked, content,
                     [this] { Guarded([this] { GrafikonDelLineBtnClick(); }); });
    QPushButton *up = Button(content, tools, "GrafLineUpBtn", QStringLiteral("Feljebb"));
    QObject::connect(up, &QPushButton::clicked, content,
                     [this] { Guarded([this] { GrafLineUpBtnClick(); }); });
    up->hide();
    // Kept, without an action, beside "Feljebb".
    Button(content, tools, "GrafLineDownBtn", QStringLiteral("Lejjebb"))->hide();
    QObject::connect(Button(content, tools, "GrafikonApplyBtn", QStringLiteral("Alkalmaz")),
                     &QPushButton::clicked, content,
                     [this] { Guarded([this] { GrafikonApplyBtnClick(); }); });

    // The panel may already have a layout, and a widget takes only one; a new one is made just for
    // a bare panel.
    if (!panel->layout())
      new QVBoxLayout(panel);
    panel->layout()->addWidget(content);
    views.emplace_back(content);
  }

  // The settings sub-page "Grafikon".
  if (QTabWidget *setPages = host.SetPages()) {
    auto *page = new QWidget(setPages);
    page->setObjectName(QStringLiteral("SetGrafikonTab"));
    // Its long tool row and grid must not enlarge the main window's least size.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *column = new QVBoxLayout(page);
    auto *tools = new QHBoxLayout;
    column->addLayout(tools);
    // This list and 'handlers' are paired by position, so a button added, removed or moved here
    // needs the same change there. For example, entry 3 is 'GrafikonUpBtn' and handler 3 is
    // GrafikonUpBtnClick.
    const std::pair<const char *, const char *> buttons[] = {
        {"UjGrafikonBtn", "Új grafikon"}, {"ModGrafikonBtn", "Módosít"},
        {"DelGrafikonBtn", "Töröl"},      {"GrafikonUpBtn", "Feljebb"},
        {"GrafikonDownBtn", "Lejjebb"},   {"BitBtn1", "Jobb lépték beállítása minden grafikon vonalra"}};
    void (TTrends::*const handlers[])() = {&TTrends::UjGrafikonBtnClick,   &TTrends::ModGrafikonBtnClick,
                                           &TTrends::DelGrafikonBtnClick,  &TTrends::GrafikonUpBtnClick,
                                           &TTrends::GrafikonDownBtnClick, &TTrends::BitBtn1Click};
    // The handler is copied into the lambda because the array is local and gone by the time a
    // button is clicked.
    for (std::size_t i = 0; i < std::size(buttons); ++i)
      QObject::connect(Button(page, tools, buttons[i].first, QString::fromUtf8(buttons[i].second)),
                       &QPushButton::clicked, page,
                       [this, h = handlers[i]] { Guarded([this, h] { (this->*h)(); }); });
    // The two font buttons have the same caption and differ in object name; their work is done by
    // the host, not by this class.
    QObject::connect(Button(page, tools, "GrafikonTreeFontBtn", QStringLiteral("Font")), &QPushButton::clicked,
                     page, [this] { Guarded([this] { host.GrafikonTreeFontBtnClick(); }); });
    QObject::connect(Button(page, tools, "GrafikonPagesFontBtn", QStringLiteral("Font")), &QPushButton::clicked,
                     page, [this] { Guarded([this] { host.GrafikonPagesFontBtnClick(); }); });
    tools->addStretch(1);
    auto *view = new QTableView(page);
    view->setObjectName(QStringLiteral("SetGrafikonView"));
    // Grafikon, Trend, Rights and the four scale limits are columns below but not in this set, so
    // the grid shows them without letting them be edited in place.
    auto *model = new TGrafikonModel(
        &pages, {"Tree", "Dim3", "BackGroundColor", "EmphaSized", "ForeColor", "OnlyTreeRoot", "GIndex"},
        {"BackGroundColor", "ForeColor"}, view);
    // Column numbers are used further down here as well: Tree is 1, for its delegate and for
    // hiding it, BackGroundColor is 3 and ForeColor 4.
    model->SetColumns({"Grafikon", "Tree", "Dim3", "BackGroundColor", "ForeColor", "EmphaSized",
                       "OnlyTreeRoot", "GIndex", "Trend", "Rights", "MinimumLeft", "MaximumLeft",
                       "MinimumRight", "MaximumRight"});
    // The parent's name from the pages themselves: the chooser list is opened only once a page is
    // focused and leaves that page out, so it would show parents as bare numbers.
    model->SetDisplayLookup(QStringLiteral("Tree"), &pages, QStringLiteral("ID"), QStringLiteral("Grafikon"));
    view->setModel(model);
    // The parent is chosen among the pages TreeGrafQ offers (the empty item: none).
    view->setItemDelegateForColumn(
        1, new TLookupDelegate(*treeGrafQ, QStringLiteral("id"), QStringLiteral("grafikon"), true, view));
    view->setItemDelegateForColumn(3, new TColorDelegate(view));
    view->setItemDelegateForColumn(4, new TColorDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order matters: the row is selected first, since SetGrafikonViewFocusedRecordChanged
    // reads the ID from the pages data set and would otherwise prepare the parents for the page
    // just left.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [this, model](const QModelIndex &current) {
                       if (current.isValid())
                         model->SelectRow(current.row());
                       SetGrafikonViewFocusedRecordChanged();
                     });
    column->addWidget(view, 1);
    RestoreColumnWidths(view, kGridSection);
    grids.emplace_back(view);
    // SetGrafikonViewTree, the parent chart column, means something only while the charts are
    // shown in a tree; it follows the settings row as it is edited and posted.
    QPointer<TDataSet> settings = &dm.DataSet(QStringLiteral("SettingsT"));
    // The count starts from 0, so the column is hidden while the settings are closed, empty or
    // gone. GrafTree 1 or 2 shows it; 0, 3 or any other number hides it. The field is read only
    // after the data set is known to be open and to have a row.
    const auto showTree = [view, settings] {
      int tree = 0;
      if (settings && settings->Active() && !settings->IsEmpty())
        tree = settings->FieldByName(QStringLiteral("GrafTree")).AsInteger();
      view->setColumnHidden(1, tree != 1 && tree != 2);
    };
    // Signals in one such list must have the same type. The lambda takes no arguments, so it can
    // serve signals with or without them.
    for (auto signal : {&TDataSet::DataChanged, &TDataSet::StateChanged, &TDataSet::Scrolled})
      QObject::connect(settings, signal, view, showTree);
    QObject::connect(settings, &TDataSet::RowChanged, view, showTree);
    // Sets the column for the settings as they stand now, before any signal has come.
    showTree();
    setPages->addTab(page, QStringLiteral("Grafikon"));
    views.emplace_back(page);
  }
}

// To be called while the grids still exist: a grid already destroyed leaves a null pointer in the
// list and is passed over, with its widths not saved.
void TTrends::SaveGridLayouts() {
  for (const QPointer<QTableView> &grid : grids)
    if (grid)
      SaveColumnWidths(grid, kGridSection);
}

// Refills the list of possible parents for the page that is now current. The query object stays
// the same and is only closed and opened again, because the delegate of the Tree column holds a
// reference to it.
void TTrends::SetGrafikonViewFocusedRecordChanged() {
  TDataSet &pages = Pages();
  // With the pages closed, or on a row that has no ID yet, the former list is left as it is.
  if (!pages.Active() || pages.FieldByName("ID").IsNull())
    return;
  const int id = pages.FieldByName("ID").AsInteger();
  // Coming back to the same page does not run the query again. The remembered ID counts only while
  // the query is open, so closing treeGrafQ is enough to have the list read anew.
  if (treeGrafQ->Active() && treeGrafQId == id)
    return;
  try {
    treeGrafQ->Close();
    // Top-level pages other than the page itself can be its parent.
    treeGrafQ->SetSql(QStringLiteral("select id, grafikon from grafikon where tree is null and id <> :id"));
    // With pages 1 and 2 at the top level and page 3 under page 1, page 1 is offered 2, page 3 is
    // offered 1 and 2, and page 3 is offered to no page.
    treeGrafQ->SetParam(QStringLiteral("id"), id);
    treeGrafQ->Open();
    // Noted only after the query has opened. If opening fails, the query is left closed and the
    // next focus change tries again, even for the same page.
    treeGrafQId = id;
  } catch (...) {
    // The selection signal calls this method without Guarded, so a failure is reported here and
    // does not leave the slot as an exception. The page stays selected; only its list of parents
    // is missing.
    host.WErrorInfo(QStringLiteral("Hiba grafikon fa készítésekor. ") + CurrentExceptionText());
  }
}

} // namespace tarvindo
