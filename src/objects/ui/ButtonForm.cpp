#include "ButtonForm.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "MessageBoxes.h"
#include "ObjectRowHelpers.h"
#include "PictureLoad.h"
#include "RowBinder.h"
#include "ValuesSetsLocate.h"
#include "Vars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const char *const kItems[] = {"Vezérlő gomb, egyesével lépkedő",
                              "Vezérlő gomb, belapuló rádiógomb",
                              "Legördülő menüs beállító",
                              "Térkép megjelenítő",
                              "Ugrás egy grafikon lapra",
                              "URL megnyitása",
                              "Info ablak megjelenítő",
                              "Pipa",
                              "Rádió választó",
                              "Recept új",
                              "Recept betöltés",
                              "Recept módosítás",
                              "Űrlap kitöltés",
                              "Riasztás nyugta",
                              "Felugró grafikon"};

const std::vector<TChoice> &ElrendezesChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Kép balra"), 0},
                                          {QStringLiteral("Kép jobbra"), 1},
                                          {QStringLiteral("Kép felül"), 2},
                                          {QStringLiteral("Kép alul"), 3}};
  return items;
}

} // namespace

const std::array<int, 15> &TButtonForm::ClickOperations() {
  static const std::array<int, 15> values{0, 5, 2, 3, 4, 6, 1, 7, 8, 9, 10, 11, 12, 13, 14};
  return values;
}

TButtonForm::TPage TButtonForm::PageOfItem(int item) {
  static const TPage pages[] = {pgSteps, pgSelector, pgSteps,  pgMap,    pgTrend, pgUrl,   pgInfo, pgCheck,
                                pgRadio, pgRecipe,   pgRecipe, pgRecipe, pgForm,  pgAlarm, pgPopup};
  return pages[item];
}

TButtonForm::TButtonForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("ButtonForm"), QStringLiteral("gombobjektumtulajdinságok"),
                      false, parent) {
  setObjectName(QStringLiteral("ButtonForm"));
  setWindowTitle(QStringLiteral("Gomb adatok"));
  ChoosePicture = [this](const QString &folder, const QString &file) {
    return QFileDialog::getOpenFileName(this, QString(), file.isEmpty() ? folder : file);
  };

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Pages->addTab(BuildWorkTab(), QStringLiteral("Működés"));
  Pages->addTab(
      BuildColoursTab(
          *this, dm, false, [this](TExpressionEdit *e) { VarExp4PropertiesChange(e); }, FuggolegesCheck),
      QStringLiteral("Színek"));

  auto *bottom = new QFormLayout;
  QPlainTextEdit *hint = HintMemo(*this, this, 48);
  bottom->addRow(QStringLiteral("Súgó"), hint);
  auto *row = new QHBoxLayout;
  auto *rights = new TNumberEdit(this);
  rights->setObjectName(QStringLiteral("RightsEdit"));
  rights->SetLimits(0, 100);
  rights->SetDisplayFormat(QStringLiteral("#0"));
  rights->SetSpinButtons(true);
  Binder().BindNumber(rights, QStringLiteral("Rights"));
  row->addWidget(new QLabel(QStringLiteral("Jogok"), this));
  row->addWidget(rights);
  auto *allPage = new QCheckBox(QStringLiteral("Minden oldalra"), this);
  allPage->setObjectName(QStringLiteral("AllPagesCheck"));
  Binder().BindCheck(allPage, QStringLiteral("AllPage"));
  row->addWidget(allPage);
  auto *header = new QLineEdit(this);
  header->setObjectName(QStringLiteral("BtnFejlecEdit"));
  Binder().BindText(header, QStringLiteral("BtnFejlec"));
  row->addWidget(new QLabel(QStringLiteral("Fejléc"), this));
  row->addWidget(header, 1);
  auto *headerSize = new TNumberEdit(this);
  headerSize->setObjectName(QStringLiteral("Font2SizeEdit"));
  headerSize->SetLimits(1, 1000);
  headerSize->SetDisplayFormat(QStringLiteral("#0"));
  headerSize->SetSpinButtons(true);
  Binder().BindNumber(headerSize, QStringLiteral("Font2Size"));
  row->addWidget(new QLabel(QStringLiteral("Betűméret"), this));
  row->addWidget(headerSize);
  bottom->addRow(row);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addLayout(bottom);
  layout->addWidget(ButtonRow());

  // FormCreate: the placement with the tab last used, the action's page, the previews and the
  // variables offered by the "Változó" editors.
  RestorePlacement(Pages);
  Binder().Load();
  ButtonModeComboChange();
  const QStringList files = PictureLines(ControlsT.FieldByName("Files").AsString());
  if (!files.isEmpty() && QFileInfo::exists(LocalFilePath(files[0]))) {
    // Only a preview: a picture that cannot be read leaves it empty.
    LoadPreview(SelectorPreview, files[0]);
    LoadPreview(InfoPreview, files[0]);
    if (files.size() > 1)
      LoadPreview(PressedPreview, files[1]);
  }
  const QStringList names = VariableSuggestions(host.Vars());
  for (int i : {vpSteps, vpSelector, vpCheck, vpRadio})
    SetSuggestions(VarExps[std::size_t(i)], names);
}

TButtonForm::~TButtonForm() = default;

QWidget *TButtonForm::BuildWorkTab() {
  auto *tab = new QWidget;
  auto *layout = new QVBoxLayout(tab);
  auto *top = new QFormLayout;
  ButtonModeCombo = new QComboBox(tab);
  ButtonModeCombo->setObjectName(QStringLiteral("ButtonModeCombo"));
  ButtonModeCombo->setMaxVisibleItems(25);
  std::vector<TChoice> items;
  for (std::size_t i = 0; i < ClickOperations().size(); ++i)
    items.push_back({QString::fromUtf8(kItems[i]), ClickOperations()[i]});
  Binder().BindChoice(ButtonModeCombo, QStringLiteral("ClickOperation"), items);
  connect(ButtonModeCombo, &QComboBox::currentIndexChanged, this, [this] { ButtonModeComboChange(); });
  top->addRow(QStringLiteral("Működés"), ButtonModeCombo);
  layout->addLayout(top);
  BtnPages = new QStackedWidget(tab);
  BtnPages->setObjectName(QStringLiteral("BtnPages"));
  layout->addWidget(BtnPages, 1);
  for (int page = pgSteps; page <= pgPopup; ++page)
    BuildPage(TPage(page));
  return tab;
}

QToolButton *TButtonForm::Preview(QWidget *parent, bool pressed) {
  auto *b = new QToolButton(parent);
  b->setText(QStringLiteral("..."));
  b->setIconSize(QSize(64, 64));
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  if (pressed) {
    // Drawn pressed.
    b->setCheckable(true);
    b->setChecked(true);
    connect(b, &QToolButton::clicked, this, [this, b] {
      b->setChecked(true);
      BitBtn4Click();
    });
  } else {
    NormalPreviews.append(b);
    connect(b, &QToolButton::clicked, this, [this] { BitBtn3Click(); });
  }
  return b;
}

QWidget *TButtonForm::PictureTab(QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *grid = new QGridLayout(w);
  auto *memo = new QPlainTextEdit(w);
  Binder().BindMemo(memo, QStringLiteral("Files"));
  grid->addWidget(memo, 0, 0, 2, 1);
  grid->addWidget(Preview(w, false), 0, 1);
  auto *add = new QPushButton(QStringLiteral("Kép hozzáadása"), w);
  add->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  grid->addWidget(add, 1, 1);
  return w;
}

void TButtonForm::BuildPage(TPage page) {
  auto *w = new QWidget(BtnPages);
  w->setObjectName(QStringLiteral("BtnPage%1").arg(int(page)));
  auto *form = new QFormLayout(w);
  const auto caption = [this, w, form](const QString &label = QStringLiteral("Gomb felirat")) {
    auto *e = new QLineEdit(w);
    Binder().BindText(e, QStringLiteral("Fejlec"));
    form->addRow(label, e);
  };
  const auto variable = [this, w, form](TVarPage vp) {
    TExpressionEdit *e = MakeExpressionEdit(QStringLiteral("CaptionValue"), w);
    e->setObjectName(QStringLiteral("VarExp%1").arg(int(vp) + 1));
    connect(e, &QLineEdit::textChanged, this, [this, e] { VarExp4PropertiesChange(e); });
    VarExps[std::size_t(vp)] = e;
    form->addRow(QStringLiteral("Változó"), e);
    auto *label = new QLabel(w);
    label->setObjectName(QStringLiteral("ResultLabel%1").arg(int(vp) + 1));
    label->setWordWrap(true);
    ResultLabels[std::size_t(vp)] = label;
  };
  const auto result = [form](TVarPage vp, const std::array<QLabel *, 5> &labels) {
    form->addRow(labels[std::size_t(vp)]);
  };
  const auto check = [this, w, form](const QString &text, const QString &field) {
    auto *box = new QCheckBox(text, w);
    Binder().BindCheck(box, field);
    form->addRow(box);
    return box;
  };
  const auto memo = [this, w](const QString &field) {
    auto *m = new QPlainTextEdit(w);
    Binder().BindMemo(m, field);
    return m;
  };
  const auto schema = [this, w](QFormLayout *to) {
    auto *c = new TLookupCombo(w);
    if (dm.HasDataSet(QStringLiteral("CaptionSchemaT")))
      c->SetSource(&dm.DataSet(QStringLiteral("CaptionSchemaT")), {QStringLiteral("CaptionName")});
    Binder().BindLookup(c, QStringLiteral("CaptionSchemaID"),
                        [this] { cxDBLookupComboBox2PropertiesEditValueChanged(); });
    CaptionSchemaCombos.append(c);
    to->addRow(QStringLiteral("Szöveg séma"), c);
  };
  const auto lookup = [this, w, form](const QString &label, const QString &dataSet, const QString &column,
                                      const QString &field, TRowBinder::TChanged changed = {}) {
    auto *c = new TLookupCombo(w);
    if (dm.HasDataSet(dataSet))
      c->SetSource(&dm.DataSet(dataSet), {column});
    Binder().BindLookup(c, field, std::move(changed));
    form->addRow(label, c);
    return c;
  };
  const auto subTabs = [w, form] {
    auto *t = new QTabWidget(w);
    form->addRow(t);
    return t;
  };
  const auto pictureTab = [this, w, &subTabs](QTabWidget *tabs = nullptr) {
    if (!tabs)
      tabs = subTabs();
    tabs->addTab(PictureTab(w), QStringLiteral("Kép a gombon fájl"));
  };

  switch (page) {
  case pgSteps: {
    QTabWidget *tabs = subTabs();
    auto *texts = new QWidget(w);
    auto *textsForm = new QFormLayout(texts);
    textsForm->addRow(memo(QStringLiteral("Caption")));
    schema(textsForm);
    tabs->addTab(texts, QStringLiteral("Szövegek"));
    auto *pictures = new QWidget(w);
    auto *picturesLayout = new QVBoxLayout(pictures);
    picturesLayout->addWidget(memo(QStringLiteral("Files")));
    tabs->addTab(pictures, QStringLiteral("Képek"));
    auto *add = new QPushButton(QStringLiteral("Kép hozzáad"), w);
    add->setObjectName(QStringLiteral("BitBtn1"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    form->addRow(add);
    variable(vpSteps);
    connect(VarExps[vpSteps], &QLineEdit::textEdited, this, [this] { VarExpPropertiesEditValueChanged(); });
    auto *alignment = new QComboBox(w);
    Binder().BindChoice(alignment, QStringLiteral("Alignment"), ElrendezesChoices());
    form->addRow(QStringLiteral("Elrendezés"), alignment);
    check(QStringLiteral("Csak olvasható"), QStringLiteral("ReadOnly"));
    ToColorCheck =
        check(QStringLiteral("Szín animációba másolja a változót"), QStringLiteral("CaptionToColor"));
    connect(ToColorCheck, &QCheckBox::toggled, this, [this] {
      if (!Binder().Loading())
        VarExpPropertiesEditValueChanged(false);
    });
    result(vpSteps, ResultLabels);
    break;
  }
  case pgSelector: {
    auto *previews = new QHBoxLayout;
    SelectorPreview = Preview(w, false);
    SelectorPreview->setObjectName(QStringLiteral("SelectorPreview"));
    PressedPreview = Preview(w, true);
    PressedPreview->setObjectName(QStringLiteral("PressedPreview"));
    previews->addWidget(SelectorPreview);
    previews->addWidget(PressedPreview);
    auto *swap = new QPushButton(QStringLiteral("Kép csere"), w);
    swap->setObjectName(QStringLiteral("BitBtn3"));
    swap->setAutoDefault(false);
    connect(swap, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    previews->addWidget(swap);
    auto *swapPressed = new QPushButton(QStringLiteral("Benyomott kép csere"), w);
    swapPressed->setObjectName(QStringLiteral("BitBtn4"));
    swapPressed->setAutoDefault(false);
    connect(swapPressed, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    previews->addWidget(swapPressed);
    form->addRow(previews);
    variable(vpSelector);
    caption();
    auto *pressedValue = new QLineEdit(w);
    Binder().BindText(pressedValue, QStringLiteral("CaptionValueMax"));
    form->addRow(QStringLiteral("Benyomott állapothoz tartozó érték"), pressedValue);
    form->addRow(QStringLiteral("Normál kép\nBenyomott kép"), memo(QStringLiteral("Files")));
    check(QStringLiteral("Csak olvasható"), QStringLiteral("ReadOnly"));
    check(QStringLiteral("Szín animációba másolja a változót"), QStringLiteral("CaptionToColor"));
    result(vpSelector, ResultLabels);
    break;
  }
  case pgMap:
    lookup(QStringLiteral("Térkép"), QStringLiteral("MapsT"), QStringLiteral("MapName"),
           QStringLiteral("PopupMap"));
    caption();
    pictureTab();
    break;
  case pgTrend:
    lookup(QStringLiteral("Grafikon"), QStringLiteral("GrafikonT"), QStringLiteral("Grafikon"),
           QStringLiteral("GrafikonID"));
    caption();
    pictureTab();
    break;
  case pgUrl: {
    caption();
    QTabWidget *tabs = subTabs();
    tabs->addTab(memo(QStringLiteral("Caption")), QStringLiteral(" URL hivatkozás"));
    pictureTab(tabs);
    break;
  }
  case pgInfo: {
    QTabWidget *tabs = subTabs();
    auto *text = new QWidget(w);
    auto *textForm = new QFormLayout(text);
    textForm->addRow(memo(QStringLiteral("Caption")));
    schema(textForm);
    tabs->addTab(text, QStringLiteral("Megjelenő szöveg"));
    const int first = int(NormalPreviews.size());
    pictureTab(tabs);
    InfoPreview = NormalPreviews[first];
    InfoPreview->setObjectName(QStringLiteral("InfoPreview"));
    caption();
    break;
  }
  case pgCheck:
    caption(QStringLiteral("Felirat"));
    variable(vpCheck);
    check(QStringLiteral("Csak olvasható"), QStringLiteral("ReadOnly"));
    result(vpCheck, ResultLabels);
    break;
  case pgRadio:
    form->addRow(new QLabel(QStringLiteral("Gombok felsorolása. Az első a 0-hoz tartozó érték. "
                                           "Egyesével növekszik."),
                            w));
    form->addRow(memo(QStringLiteral("Caption")));
    variable(vpRadio);
    caption(QStringLiteral("Felirat"));
    schema(form);
    check(QStringLiteral("Csak olvasható"), QStringLiteral("ReadOnly"));
    result(vpRadio, ResultLabels);
    break;
  case pgRecipe:
    ReceptCombo =
        lookup(QStringLiteral("Recept definíció"), QStringLiteral("ReceptT"), QStringLiteral("Recept"),
               QStringLiteral("ReceptID"), [this] { cxDBLookupComboBox1PropertiesEditValueChanged(); });
    ReceptCombo->setObjectName(QStringLiteral("ReceptCombo"));
    SaveReceptCombo = lookup(QStringLiteral("Mentett recept "), QStringLiteral("SaveReceptT"),
                             QStringLiteral("Nev"), QStringLiteral("SaveReceptID"));
    SaveReceptCombo->setObjectName(QStringLiteral("SaveReceptCombo"));
    caption();
    pictureTab();
    break;
  case pgForm:
    lookup(QStringLiteral("Űrlap definíció"), QStringLiteral("UrLapT"), QStringLiteral("UrlapName"),
           QStringLiteral("UrlapID"));
    caption();
    pictureTab();
    break;
  case pgAlarm:
    pictureTab();
    caption();
    break;
  case pgPopup:
    caption();
    pictureTab();
    variable(vpPopup);
    result(vpPopup, ResultLabels);
    break;
  }
  BtnPages->addWidget(w);
}

void TButtonForm::ButtonModeComboChange() {
  const int item = ButtonModeCombo->currentIndex();
  if (item >= 0 && item < int(ClickOperations().size()))
    BtnPages->setCurrentIndex(PageOfItem(item));
}

void TButtonForm::PictureDialogStart(QString &folder, QString &file) const {
  tarvindo::PictureDialogStart(ControlsT.FieldByName("Files").AsString(), folder, file);
}

QString TButtonForm::PickPicture() {
  QString folder, file;
  PictureDialogStart(folder, file);
  return ChoosePicture ? ChoosePicture(folder, file) : QString();
}

bool TButtonForm::LoadPreview(QToolButton *preview, const QString &file) {
  const QImage image(LocalFilePath(file));
  if (image.isNull())
    return false;
  preview->setIcon(
      QPixmap::fromImage(image.scaled(preview->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  return true;
}

void TButtonForm::BitBtn1Click() {
  if (!Binder().Editing())
    return;
  const QString file = PickPicture();
  if (file.isEmpty())
    return;
  TField &files = ControlsT.FieldByName("Files");
  files.SetAsString(files.AsString().isEmpty() ? file : files.AsString() + QStringLiteral("\r\n") + file);
  Binder().Load();
}

void TButtonForm::BitBtn3Click() {
  if (!Binder().Editing())
    return;
  const QString file = PickPicture();
  if (file.isEmpty())
    return;
  for (QToolButton *preview : NormalPreviews)
    LoadPreview(preview, file);
  QStringList files = PictureLines(ControlsT.FieldByName("Files").AsString());
  if (files.isEmpty())
    files.append(file);
  else
    files[0] = file;
  ControlsT.FieldByName("Files").SetAsString(files.join(QStringLiteral("\r\n")));
  Binder().Load();
}

void TButtonForm::BitBtn4Click() {
  if (!Binder().Editing())
    return;
  const QString file = PickPicture();
  if (file.isEmpty())
    return;
  PressedPreview->setIcon(QIcon());
  LoadPreview(PressedPreview, file);
  QStringList files = PictureLines(ControlsT.FieldByName("Files").AsString());
  if (files.isEmpty())
    files = QStringList{QString(), file};
  else if (files.size() == 1)
    files.append(file);
  else
    files[1] = file;
  ControlsT.FieldByName("Files").SetAsString(files.join(QStringLiteral("\r\n")));
  Binder().Load();
}

void TButtonForm::cxDBLookupComboBox2PropertiesEditValueChanged() {
  ApplyCaptionSchema(dm, ControlsT);
}

void TButtonForm::cxDBLookupComboBox1PropertiesEditValueChanged() {
  if (!dm.HasDataSet(QStringLiteral("ReceptT")))
    return;
  const QVariant id = ControlsT.FieldByName("ReceptID").AsVariant();
  if (!id.isNull())
    dm.DataSet(QStringLiteral("ReceptT")).Locate(QStringLiteral("ID"), id);
  // The saved sets follow the recipe table: the list shows them anew.
  Binder().Quietly(
      [this] { SaveReceptCombo->SetSource(SaveReceptCombo->Source(), {QStringLiteral("Nev")}); });
}

void TButtonForm::VarExpPropertiesEditValueChanged(bool fromVariable) {
  if (!Binder().Editing())
    return;
  CopyVariable(ControlsT, host.Vars(), fromVariable);
  Binder().Load();
}

void TButtonForm::VarExp4PropertiesChange(QWidget *edit) {
  QLabel *steps = ResultLabels[vpSteps];
  ShowExpressionCheck(host.ExpressionCheck(), edit, steps);
  for (QLabel *label : ResultLabels) {
    if (!label || label == steps)
      continue;
    label->setText(steps->text());
    label->setPalette(steps->palette());
    label->setFont(steps->font());
  }
}

void TButtonForm::FormShow() {
  for (int i : {vpSteps, vpSelector, vpCheck, vpRadio})
    VarExp4PropertiesChange(VarExps[std::size_t(i)]);
}

QList<QWidget *> TButtonForm::NewVariableList() {
  return {VarExps[vpSteps]};
}

void TButtonForm::done(int result) {
  if (result == QDialog::Accepted) {
    focusNextChild();
    focusPreviousChild();
    const int operation = ControlsT.FieldByName("ClickOperation").AsInteger();
    if (operation == 0 || operation == 2 || operation == 5 || operation == 7 || operation == 8) {
      // Notes only: a control button on a scaled or unknown variable still closes.
      const QString name = ControlsT.FieldByName("CaptionValue").AsString();
      TDataSet *vars =
          dm.HasDataSet(QStringLiteral("ValuesSetsT")) ? &dm.DataSet(QStringLiteral("ValuesSetsT")) : nullptr;
      if (vars && LocValuesSetsT(*vars, name)) {
        if (vars->FieldByName("Scale").AsFloat() != 1.0)
          ShowMessageBox(QStringLiteral("A kiválasztott változó skálázva van. A vezérlő gomb akkor fog jól "
                                        "működni ha a skála értéke 1."));
      } else {
        ShowMessageBox(
            QStringLiteral("Nem található a kiválasztott változó. Így nem fog jól működni a vezérlő gomb."));
      }
    } else if (operation != 14 && Binder().Editing()) {
      for (const char *f : {"CaptionValueMin", "CaptionValueMax", "CaptionValue"})
        ControlsT.FieldByName(f).Clear();
      Binder().Load();
    }
  }
  TPropertyDialog::done(result);
}

} // namespace tarvindo
