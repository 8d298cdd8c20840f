/*
 * Builds and runs the dialog of a text object, whose eleven kinds share one database row but each
 * have their own page of settings. Most editors are bound to columns by the row binder, and
 * several pages edit the same column, above all Caption, so a text stays when the kind is changed.
 * The page list and the alignment buttons are not bound: FormShow unpacks Caption and Files into
 * the memory table PCT and presses the buttons, and WriteUnboundColumns packs PCT back into the
 * row. The position in the kind list picks the page, while ControlType2 holds a different number,
 * translated by KindValues.
 */
#include "LabelForm.h"

#include "JumpLine.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "ObjectRowHelpers.h"
#include "PictureLoad.h"
#include "RowBinder.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// Three things run in parallel by position: these names, the numbers in KindValues and the pages
// built by BuildKindPages. A new kind needs an entry at the same place in all three.
const char *const kKinds[] = {"Egyszerű szöveg",
                              "Változótól függő szöveg",
                              "Web oldal Internet Explorer",
                              "Web oldal Chrome",
                              "Riasztás szöveg",
                              "Lapozható térkép felület",
                              "Recept információs ablak",
                              "Pdf dokumentum megjelenítő",
                              "Dátum + Óra",
                              "Naptár az ünnep/munkanapoknak",
                              "VideoLan video lejátszó"};

// ShowJumpTarget is given the position in this list, not the stored number. Position 3 stores 4
// and position 4 stores 3, so the order here must keep to its cases.
const std::vector<TChoice> &JumpChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Nincs ugrás"), 0},
                                          {QStringLiteral("Térkép oldalra"), 1},
                                          {QStringLiteral("Grafikon lapra"), 2},
                                          {QStringLiteral("Felugró grafikon"), 4},
                                          {QStringLiteral("URL megnyitása"), 3}};
  return items;
}

// The numbers pair up: an even one has plain text and the odd one after it rotated text, and half
// of it, rounded down, gives the side. So 5 is side 2, buttons on the left, with rotated text.
const std::vector<TChoice> &ElrendezesChoices() {
  static const std::vector<TChoice> items{
      {QStringLiteral("Gombok fent"), 0},   {QStringLiteral("Gombok fent, szöveg elforgatva"), 1},
      {QStringLiteral("Gombok lent"), 2},   {QStringLiteral("Gombok lent, szöveg elforgatva"), 3},
      {QStringLiteral("Gombok balra"), 4},  {QStringLiteral("Gombok balra, szöveg elforgatva"), 5},
      {QStringLiteral("Gombok jobbra"), 6}, {QStringLiteral("Gombok jobbra, szöveg elforgatva"), 7}};
  return items;
}

// One row for each page of the pageable map: its caption, its picture file and a running number.
// The first two are saved in the object's row; Index lives just in this table.
TTableDef PctDef() {
  TTableDef def;
  def.name = QStringLiteral("PCT");
  def.fields = {TFieldDef::Make(QStringLiteral("Caption"), TFieldType::String, 100),
                TFieldDef::Make(QStringLiteral("Bitmap"), TFieldType::String, 254),
                TFieldDef::Make(QStringLiteral("Index"), TFieldType::Integer)};
  def.fields[0].label = QStringLiteral("Felirat");
  def.fields[1].label = QStringLiteral("Kép");
  def.fields[2].label = QStringLiteral("Sorszám");
  return def;
}

// The picture column of the page list: a thumbnail of the file, or its name; never edited here.
class TThumbnailDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The file is read and scaled again at each paint, as nothing is cached here. A null thumbnail
  // falls back to the normal drawing, which shows the file name as text.
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QPixmap thumb = TLabelForm::Thumbnail(index.data(Qt::DisplayRole).toString());
    if (thumb.isNull()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->drawPixmap(option.rect.topLeft(), thumb);
  }
  // Without an editor the cell cannot be typed into; the picture of a page is set by BitBtn1Click
  // or copied by SpeedButton2Click.
  QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override {
    return nullptr;
  }
};

} // namespace

// Gives the ControlType2 number for each position of the kind list. Position 1, the text depending
// on a variable, stores 6, and position 5, the pageable map, stores 2. Code that reads
// ControlType2 has to compare with these numbers, not with positions.
const std::array<int, 11> &TLabelForm::KindValues() {
  static const std::array<int, 11> values{0, 6, 3, 7, 1, 2, 4, 5, 8, 9, 10};
  return values;
}

// Returns a null pixmap for an empty text, a missing file or a file Qt cannot read as a picture.
// The proportions are not kept: a picture of 64 by 16 is stretched to the full 32 by 32.
QPixmap TLabelForm::Thumbnail(const QString &text) {
  if (text.isEmpty())
    return {};
  const QString file = LocalFilePath(text);
  if (!QFileInfo(file).isFile())
    return {};
  const QImage image(file);
  if (image.isNull())
    return {};
  return QPixmap::fromImage(image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// PCT is opened before the tabs are built, because the page list puts a model on it.
TLabelForm::TLabelForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("LabelForm"), QStringLiteral("szövegobjektumtulajdonságok"),
                      false, parent),
      PCT(PctDef()) {
  setObjectName(QStringLiteral("LabelForm"));
  setWindowTitle(QStringLiteral("Szöveges változó adatai"));
  PCT.Open();
  // Held as a replaceable function, so both file buttons go through one place. The platform's
  // dialog starts at the file when one is known, otherwise in the folder.
  ChooseFile = [this](const QString &folder, const QString &file, const QString &filter) {
    return QFileDialog::getOpenFileName(this, QString(), file.isEmpty() ? folder : file, filter);
  };

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->addTab(BuildWorkTab(), QStringLiteral("Működés"));
  // The callback says this->host because the plain name would mean the constructor's parameter,
  // which the lambda does not capture.
  Pages->addTab(
      BuildColoursTab(
          *this, dm, true,
          [this](TExpressionEdit *e) { ShowExpressionCheck(this->host.ExpressionCheck(), e, nullptr); },
          FuggolegesCheck),
      QStringLiteral("  Színek  "));

  auto *bottom = new QFormLayout;
  auto *hint = new QPlainTextEdit(this);
  hint->setObjectName(QStringLiteral("SugoHint2"));
  hint->setMaximumHeight(40);
  Binder().BindMemo(hint, QStringLiteral("Hint"));
  WatchHintMemo(hint);
  bottom->addRow(QStringLiteral("Súgó"), hint);
  auto *rights = new TNumberEdit(this);
  rights->setObjectName(QStringLiteral("RightsEdit"));
  rights->SetLimits(0, 100);
  rights->SetDisplayFormat(QStringLiteral("#0"));
  rights->SetSpinButtons(true);
  Binder().BindNumber(rights, QStringLiteral("Rights"));
  bottom->addRow(QStringLiteral("Jogok"), rights);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addLayout(bottom);
  layout->addWidget(ButtonRow());

  // FormCreate: the placement with the tab last used and the variables the editors suggest.
  RestorePlacement(Pages);
  const QStringList names = VariableSuggestions(host.Vars());
  // Needs the slots of VarExps filled, which BuildKindPages does while the work tab is built.
  for (TExpressionEdit *e : VarExps)
    SetSuggestions(e, names);
}

TLabelForm::~TLabelForm() = default;

QWidget *TLabelForm::BuildWorkTab() {
  auto *tab = new QWidget;
  auto *layout = new QVBoxLayout(tab);
  auto *top = new QFormLayout;
  LabelModeCombo = new QComboBox(tab);
  LabelModeCombo->setObjectName(QStringLiteral("LabelModeCombo"));
  LabelModeCombo->setMaxVisibleItems(25);
  std::vector<TChoice> items;
  // Pairs name and number by position, so kKinds must have at least as many entries as KindValues.
  for (std::size_t i = 0; i < KindValues().size(); ++i)
    items.push_back({QString::fromUtf8(kKinds[i]), KindValues()[i]});
  Binder().BindChoice(LabelModeCombo, QStringLiteral("ControlType2"), items);
  // The handler uses LabelModePages, which is created a few lines further down, so nothing in
  // between may change the current kind.
  connect(LabelModeCombo, &QComboBox::currentIndexChanged, this, [this] { LabelModeComboChange(); });
  top->addRow(QStringLiteral("Működés"), LabelModeCombo);
  layout->addLayout(top);
  LabelModePages = new QStackedWidget(tab);
  LabelModePages->setObjectName(QStringLiteral("LabelModePages"));
  layout->addWidget(LabelModePages, 1);
  BuildKindPages();

  auto *jump = new QFormLayout;
  ButtonModeCombo = new QComboBox(tab);
  ButtonModeCombo->setObjectName(QStringLiteral("ButtonModeCombo"));
  Binder().BindChoice(ButtonModeCombo, QStringLiteral("ClickOperation"), JumpChoices(),
                      [this] { ButtonModeComboChange(); });
  jump->addRow(QStringLiteral("Ugrás"), ButtonModeCombo);
  TargetLabel = new QLabel(tab);
  TerkepSelectCombo = new TLookupCombo(tab);
  TerkepSelectCombo->setObjectName(QStringLiteral("TerkepSelectCombo"));
  jump->addRow(TargetLabel, TerkepSelectCombo);
  auto *url = new QPlainTextEdit(tab);
  url->setObjectName(QStringLiteral("Url"));
  url->setMaximumHeight(40);
  Binder().BindMemo(url, QStringLiteral("URL"));
  urlMemo = url;
  jump->addRow(QString(), url);
  QPlainTextEdit *hint = HintMemo(*this, tab, 40);
  jump->addRow(QStringLiteral("Súgó"), hint);
  auto *allPage = new QCheckBox(QStringLiteral("Minden oldalra"), tab);
  allPage->setObjectName(QStringLiteral("AllPagesCheck"));
  Binder().BindCheck(allPage, QStringLiteral("AllPage"));
  jump->addRow(QString(), allPage);
  layout->addLayout(jump);
  return tab;
}

// Adds the pages to the stack in the order of the kind list. The small lambdas build the rows that
// several pages share, each call making a new editor on the same column. The page number given to
// the lambda goes just into the object name; the place in the stack comes from the order of the
// calls, so blocks must not be swapped or left out.
void TLabelForm::BuildKindPages() {
  const auto page = [this](int index) {
    auto *w = new QWidget(LabelModePages);
    w->setObjectName(QStringLiteral("LabelModePage%1").arg(index));
    LabelModePages->addWidget(w);
    return std::pair{w, new QFormLayout(w)};
  };
  const auto memo = [this](QWidget *w, QFormLayout *form, const QString &label) {
    auto *m = new QPlainTextEdit(w);
    Binder().BindMemo(m, QStringLiteral("Caption"));
    form->addRow(new QLabel(label, w));
    form->addRow(m);
  };
  // If the shapes' data set does not exist, the list stays without a source but is still bound to
  // its column.
  const auto alak = [this](QWidget *w, QFormLayout *form) {
    auto *c = new TLookupCombo(w);
    if (dm.HasDataSet(QStringLiteral("AlakzatT")))
      c->SetSource(&dm.DataSet(QStringLiteral("AlakzatT")), {QStringLiteral("Alakzat")});
    Binder().BindLookup(c, QStringLiteral("DisplayContent"));
    form->addRow(QStringLiteral("Alak"), c);
  };
  // Choosing a schema runs ApplyCaptionSchema on the row. The other lookup lists here are bound
  // without that callback.
  const auto schema = [this](QWidget *w, QFormLayout *form) {
    auto *c = new TLookupCombo(w);
    if (dm.HasDataSet(QStringLiteral("CaptionSchemaT")))
      c->SetSource(&dm.DataSet(QStringLiteral("CaptionSchemaT")), {QStringLiteral("CaptionName")});
    Binder().BindLookup(c, QStringLiteral("CaptionSchemaID"),
                        [this] { cxDBLookupComboBox3PropertiesEditValueChanged(); });
    CaptionSchemaCombos.append(c);
    form->addRow(QStringLiteral("Szöveg séma"), c);
  };
  // The button's id in the group is its alignment number: 1 left, 2 centre, 3 right. The buttons
  // are not bound, because TextAlignment holds other bits besides; PressAlignment reads the column
  // and SpeedButton1Click writes it.
  const auto alignment = [this](QWidget *w, QFormLayout *form, int group) {
    auto *row = new QWidget(w);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QButtonGroup(this);
    static const char *const texts[] = {"Balra", "Középre", "Jobbra"};
    for (int tag = 1; tag <= 3; ++tag) {
      auto *b = new QToolButton(row);
      b->setObjectName(QStringLiteral("Align%1_%2").arg(group).arg(tag));
      b->setText(QString::fromUtf8(texts[tag - 1]));
      b->setCheckable(true);
      buttons->addButton(b, tag);
      h->addWidget(b);
      connect(b, &QToolButton::clicked, this, [this, tag] { SpeedButton1Click(tag); });
    }
    h->addStretch(1);
    AlignmentGroups[std::size_t(group)] = buttons;
    form->addRow(QStringLiteral("Igazítás"), row);
  };
  // Makes an editor of CaptionValue; 'n' is its slot in VarExps, and the object name counts from
  // 1, so slot 0 is VarExp1.
  const auto variable = [this](QWidget *w, QFormLayout *form, int n) {
    TExpressionEdit *e = MakeExpressionEdit(QStringLiteral("CaptionValue"), w);
    e->setObjectName(QStringLiteral("VarExp%1").arg(n + 1));
    // textChanged also comes when the text is set by code, so the check result is shown for a
    // freshly loaded row too.
    connect(e, &QLineEdit::textChanged, this,
            [this, e] { ShowExpressionCheck(host.ExpressionCheck(), e, ResultLabel); });
    // textEdited comes from the user's typing alone. The reload at the end of the handler
    // therefore does not call the handler again, as it could with textChanged.
    connect(e, &QLineEdit::textEdited, this, [this] { VarExpPropertiesEditValueChanged(); });
    VarExps[std::size_t(n)] = e;
    form->addRow(QStringLiteral("Változó"), e);
  };

  {
    auto [w, form] = page(0);
    memo(w, form, QStringLiteral("Megjelenítendő szöveg"));
    alak(w, form);
    schema(w, form);
    alignment(w, form, 0);
  }
  {
    auto [w, form] = page(1);
    memo(w, form, QStringLiteral("Megjelenítendő szöveg sorok"));
    schema(w, form);
    alak(w, form);
    // Created before the variable's editor, whose check writes its result into this label.
    ResultLabel = new QLabel(w);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    ResultLabel->setWordWrap(true);
    variable(w, form, 0);
    form->addRow(ResultLabel);
    ToColorCheck = new QCheckBox(QStringLiteral("Szín animációba másolja a változót"), w);
    Binder().BindCheck(ToColorCheck, QStringLiteral("CaptionToColor"));
    // toggled also fires when the binder loads the check box, and without the guard merely loading
    // a row would copy the variable.
    connect(ToColorCheck, &QCheckBox::toggled, this, [this] {
      if (!Binder().Loading())
        VarExpPropertiesEditValueChanged(false);
    });
    form->addRow(ToColorCheck);
    auto *toPopup = new QCheckBox(QStringLiteral("Felugró grafikonba másolja a változót"), w);
    Binder().BindCheck(toPopup, QStringLiteral("CaptionToPopup"));
    form->addRow(toPopup);
    alignment(w, form, 1);
  }
  // Both web page kinds have the same single memo; they differ in the number stored for the kind.
  for (int index : {2, 3}) {
    auto [w, form] = page(index);
    memo(w, form, QStringLiteral("Megjelenítendő URL"));
  }
  {
    auto [w, form] = page(4);
    auto *note = new QLabel(
        QStringLiteral("A felületen meg fognak jelenni az utolsó események, és a hozzá tartozó időpont."), w);
    note->setWordWrap(true);
    form->addRow(note);
    alak(w, form);
    // Writes its column only: the caption schema is applied from "Szöveg séma" alone, so that an
    // event group chosen never replaces Caption.
    EventGroupCombo = new TLookupCombo(w);
    EventGroupCombo->setObjectName(QStringLiteral("EventGroupCombo"));
    if (dm.HasDataSet(QStringLiteral("EventGroupT")))
      EventGroupCombo->SetSource(&dm.DataSet(QStringLiteral("EventGroupT")), {QStringLiteral("EventGroup")});
    Binder().BindLookup(EventGroupCombo, QStringLiteral("EventViewID"));
    form->addRow(QStringLiteral("Esemény csoport"), EventGroupCombo);
  }
  {
    auto [w, form] = page(5);
    form->addRow(PageList(w));
    auto *arrangement = new QComboBox(w);
    arrangement->setObjectName(QStringLiteral("ElrendezesCombo"));
    Binder().BindChoice(arrangement, QStringLiteral("Alignment"), ElrendezesChoices(),
                        [this] { ButtonModeComboChange(); });
    form->addRow(QStringLiteral("Elrendezés"), arrangement);
  }
  {
    auto [w, form] = page(6);
    form->addRow(
        new QLabel(QStringLiteral("A felületen meg fog jelenni a kiválasztott recept neve és dátuma"), w));
    auto *recipe = new TLookupCombo(w);
    if (dm.HasDataSet(QStringLiteral("ReceptT")))
      recipe->SetSource(&dm.DataSet(QStringLiteral("ReceptT")), {QStringLiteral("Recept")});
    Binder().BindLookup(recipe, QStringLiteral("ReceptID"));
    form->addRow(QStringLiteral("Recept definíció"), recipe);
  }
  {
    auto [w, form] = page(7);
    memo(w, form, QStringLiteral("Megjelenítendő Pdf elérési útja és neve"));
    auto *browse = new QPushButton(QStringLiteral("Tallóz"), w);
    browse->setObjectName(QStringLiteral("OpenPdfBtn"));
    // In a QDialog an auto-default button can be pressed by Enter, which would open the file
    // choice unasked.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] { OpenPdfBtnClick(); });
    form->addRow(browse);
  }
  {
    auto [w, form] = page(8);
    // The clock formats with their descriptions; a format not in the list may be typed. Like the
    // event group it writes Caption only: a caption schema left from another kind must not
    // replace the format.
    FormatCombo = new QComboBox(w);
    FormatCombo->setObjectName(QStringLiteral("FormatCombo"));
    FormatCombo->setEditable(true);
    // Keeps a typed format out of the list; the text itself still reaches Caption through the
    // binding.
    FormatCombo->setInsertPolicy(QComboBox::NoInsert);
    FormatCombo->setMaxVisibleItems(22);
    // Column 0 is the format and column 1 its description. A combo box takes its text from column
    // 0 by default, so the description is seen in the drop-down table but does not get into
    // Caption.
    auto *formats = new QStandardItemModel(0, 2, FormatCombo);
    if (dm.HasDataSet(QStringLiteral("ClockFormatT"))) {
      TDataSet &t = dm.DataSet(QStringLiteral("ClockFormatT"));
      // Walks the shared ClockFormatT data set itself, so its current row is at the end
      // afterwards.
      for (t.First(); !t.Eof(); t.Next())
        formats->appendRow({new QStandardItem(t.FieldByName("Format").AsString()),
                            new QStandardItem(t.FieldByName("Description").AsString())});
    }
    auto *view = new QTableView(FormatCombo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    FormatCombo->setModel(formats);
    FormatCombo->setView(view);
    view->resizeColumnsToContents();
    // The header's length is the sum of the column widths, so it is read after the columns have
    // been fitted to their contents.
    view->setMinimumWidth(view->horizontalHeader()->length() + 24);
    // Setting the model selects its first format. The choice is dropped before the combo is bound
    // to Caption, so that this format is not taken for the object's own.
    Binder().Quietly([this] { FormatCombo->setCurrentIndex(-1); });
    Binder().BindComboText(FormatCombo, QStringLiteral("Caption"));
    form->addRow(QStringLiteral("Formátum"), FormatCombo);
    alak(w, form);
  }
  // The calendar has no settings here, but its empty page must exist: without it the video page
  // would move to position 9 and the last kind would find no page.
  page(9);
  {
    auto [w, form] = page(10);
    memo(w, form, QStringLiteral("Megjelenítendő video URL vagy fájlnév"));
    variable(w, form, 1);
    form->addRow(new QLabel(QStringLiteral("0: pause 1: play/continue 2: restart  3: snapshot"), w));
  }
}

// The table shows PCT through a model, and the buttons beside it work on PCT's current row rather
// than on the view's selection. The two are joined by the connection below, which moves PCT to the
// row selected in the view.
QWidget *TLabelForm::PageList(QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  PageCtrlView = new QTableView(w);
  PageCtrlView->setObjectName(QStringLiteral("PageCtrlView"));
  auto *model = new TDataSetModel(&PCT, PageCtrlView);
  model->SetColumns({QStringLiteral("Caption"), QStringLiteral("Bitmap")});
  PageCtrlView->setModel(model);
  PageCtrlView->setItemDelegateForColumn(1, new TThumbnailDelegate(PageCtrlView));
  PageCtrlView->verticalHeader()->hide();
  PageCtrlView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Leaves room for the thumbnail, which is 32 pixels high.
  PageCtrlView->verticalHeader()->setDefaultSectionSize(36);
  PageCtrlView->horizontalHeader()->setStretchLastSection(true);
  // Must follow setModel, which gives the view a new selection model. An invalid index, as when
  // the list becomes empty, leaves PCT where it is.
  connect(PageCtrlView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [model](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
          });
  h->addWidget(PageCtrlView, 1);
  auto *buttons = new QVBoxLayout;
  const auto button = [this, w, buttons](const QString &name, const QString &text,
                                         void (TLabelForm::*click)()) {
    auto *b = new QToolButton(w);
    b->setObjectName(name);
    b->setText(text);
    connect(b, &QToolButton::clicked, this, click);
    buttons->addWidget(b);
  };
  button(QStringLiteral("SpeedButton2"), QStringLiteral("+"), &TLabelForm::SpeedButton2Click);
  button(QStringLiteral("SpeedButton3"), QStringLiteral("-"), &TLabelForm::SpeedButton3Click);
  button(QStringLiteral("BitBtn1"), QStringLiteral("Kép"), &TLabelForm::BitBtn1Click);
  buttons->addStretch(1);
  h->addLayout(buttons);
  // The memo of Files the page list is written into.
  auto *files = new QPlainTextEdit(w);
  files->setObjectName(QStringLiteral("FilesMemo"));
  files->hide();
  Binder().BindMemo(files, QStringLiteral("Files"));
  return w;
}

// Takes the position in the list, not the stored kind: ControlType2 6 stands at position 1 and
// shows page 1. With no kind selected (-1) the page shown stays.
void TLabelForm::LabelModeComboChange() {
  const int index = LabelModeCombo->currentIndex();
  if (index >= 0 && index < LabelModePages->count())
    LabelModePages->setCurrentIndex(index);
}

// The alignment is in the low four bits of TextAlignment: 0x12 gives 2 and presses "Középre". Any
// value but 1 to 3 leaves the buttons as they were. All groups are set, so the pages that have one
// agree. setChecked does not emit clicked, so SpeedButton1Click is not started from here.
void TLabelForm::PressAlignment() {
  const int tag = ControlsT.FieldByName("TextAlignment").AsInteger() & 0x0F;
  if (tag < 1 || tag > 3)
    return;
  for (QButtonGroup *group : AlignmentGroups)
    group->button(tag)->setChecked(true);
}

// Puts the row into editing first when it is not, since these buttons write the column without the
// binder.
void TLabelForm::SpeedButton1Click(int tag) {
  if (!ControlsT.Active())
    return;
  if (!Binder().Editing())
    ControlsT.Edit();
  TField &alignment = ControlsT.FieldByName("TextAlignment");
  // Replaces the low four bits and keeps the next four: 0x21 with tag 3 becomes 0x23.
  // PressAlignment then brings the buttons of the other page into line.
  alignment.SetAsInteger((alignment.AsInteger() & 0xF0) | tag);
  PressAlignment();
}

// A new page starts as a copy of the last one, with the next number: after a last Index of 2 it
// gets 3. The values are read before Append, because Append makes the new, empty row the current
// one.
void TLabelForm::SpeedButton2Click() {
  QString caption, bitmap;
  int index = 0;
  if (!PCT.IsEmpty()) {
    PCT.Last();
    caption = PCT.FieldByName("Caption").AsString();
    bitmap = PCT.FieldByName("Bitmap").AsString();
    index = PCT.FieldByName("Index").AsInteger();
  }
  PCT.Append();
  PCT.FieldByName("Caption").SetAsString(caption);
  PCT.FieldByName("Bitmap").SetAsString(bitmap);
  PCT.FieldByName("Index").SetAsInteger(index + 1);
  PCT.Post();
}

// Removes the current page without renumbering: deleting 1 from 0, 1, 2 leaves 0 and 2. That does
// not reach the saved row, as Index is not written and FormShow numbers the pages anew.
void TLabelForm::SpeedButton3Click() {
  if (!PCT.IsEmpty())
    PCT.Delete();
}

// The dialog starts from the Files column of the object's row, not from the picture of the page
// selected. A cancelled choice or an empty page list changes nothing; otherwise the file goes to
// PCT's current row and reaches Files in WriteUnboundColumns.
void TLabelForm::BitBtn1Click() {
  QString folder, file;
  PictureDialogStart(ControlsT.FieldByName("Files").AsString(), folder, file);
  const QString chosen = ChooseFile ? ChooseFile(folder, file, QString()) : QString();
  if (chosen.isEmpty() || PCT.IsEmpty())
    return;
  PCT.Edit();
  PCT.FieldByName("Bitmap").SetAsString(chosen);
  PCT.Post();
}

// The path goes straight into the column, past the memo, so the binder has to load again for the
// memo to show it. Nothing is written when the choice is cancelled or the row is not being edited.
void TLabelForm::OpenPdfBtnClick() {
  const QString chosen =
      ChooseFile ? ChooseFile(QString(), QString(), QStringLiteral("Pdf fájlok (*.pdf)")) : QString();
  if (chosen.isEmpty() || !Binder().Editing())
    return;
  ControlsT.FieldByName("Caption").SetAsString(chosen);
  Binder().Load();
}

void TLabelForm::cxDBLookupComboBox3PropertiesEditValueChanged() {
  ApplyCaptionSchema(dm, ControlsT);
}

void TLabelForm::ButtonModeComboChange() {
  ShowJumpTarget(ButtonModeCombo->currentIndex(), Binder(), dm, host.Vars(), TargetLabel, TerkepSelectCombo,
                 urlMemo, savedVars);
}

// 'fromVariable' tells CopyVariable which side the change came from: the check box of the colour
// animation passes false. The row changes behind the editors, so they are loaded again.
void TLabelForm::VarExpPropertiesEditValueChanged(bool fromVariable) {
  if (!Binder().Editing())
    return;
  CopyVariable(ControlsT, host.Vars(), fromVariable);
  Binder().Load();
}

// Line i of Caption and line i of Files make up page i. The longer list sets the number of rows,
// and value(i) gives an empty text past the end of the shorter: three captions with two files make
// rows 0 to 2, the last without a picture. This runs for every kind, so an ordinary text is also
// split into PCT; it does no harm there, as PCT is written back for kind 2 alone.
void TLabelForm::FormShow() {
  // Clears the rows of an earlier showing, which would otherwise stay in front of the new ones.
  PCT.EmptyTable();
  const QStringList captions = PictureLines(ControlsT.FieldByName("Caption").AsString());
  const QStringList files = PictureLines(ControlsT.FieldByName("Files").AsString());
  for (int i = 0; i < std::max(captions.size(), files.size()); ++i) {
    PCT.Append();
    PCT.FieldByName("Caption").SetAsString(captions.value(i));
    PCT.FieldByName("Index").SetAsInteger(i);
    PCT.FieldByName("Bitmap").SetAsString(files.value(i));
    PCT.Post();
  }
  PCT.First();
  // Called outright, so that page, jump target and buttons fit the row even when loading it
  // changed no list position and sent no signal.
  LabelModeComboChange();
  ButtonModeComboChange();
  PressAlignment();
}

// Compares the stored numbers: 6 is the text depending on a variable and 10 the video player, the
// two kinds whose pages have an editor of CaptionValue.
QList<QWidget *> TLabelForm::NewVariableList() {
  const int kind = ControlsT.FieldByName("ControlType2").AsInteger();
  if (kind == 6 || kind == 10)
    return {VarExps[0]};
  return {};
}

// Limited to kind 2, the pageable map. The other kinds keep their own text, address or format in
// Caption, and writing the page list would overwrite it.
void TLabelForm::WriteUnboundColumns() {
  if (!Binder().Editing() || ControlsT.FieldByName("ControlType2").AsInteger() != 2)
    return;
  // A caption still being typed in the table is posted first; otherwise the walk through the rows
  // could miss it.
  if (PCT.State() == TDataSetState::Edit || PCT.State() == TDataSetState::Insert)
    PCT.Post();
  QString captions, files;
  // Each page adds one line to both texts, even when its caption or picture is empty, because
  // FormShow pairs them by line number. Pages "A" with a.png and "B" without a picture give
  // "A\r\nB\r\n" and "a.png\r\n\r\n". The order is that of the table; Index plays no part.
  for (PCT.First(); !PCT.Eof(); PCT.Next()) {
    captions += PCT.FieldByName("Caption").AsString() + QStringLiteral("\r\n");
    files += PCT.FieldByName("Bitmap").AsString() + QStringLiteral("\r\n");
  }
  ControlsT.FieldByName("Caption").SetAsString(captions);
  ControlsT.FieldByName("Files").SetAsString(files);
}

} // namespace tarvindo
