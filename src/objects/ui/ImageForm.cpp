/*
 * Edits an image object's row: its list of picture files, each with an optional transparent
 * colour, and its settings. FormShow parses the Caption column into the dialog's own table ImageT,
 * the buttons and clicks on the preview change that table, and WriteUnboundColumns joins it back
 * into Caption. The other editors are bound to their columns through the binder. ImageTAfterScroll
 * keeps the preview on the current row and sets previewIsPicture, which decides whether a click
 * may pick a colour. Elso makes the first activation offer the file dialog when the list is empty.
 */
#include "ImageForm.h"

#include "JumpLine.h"
#include "ObjectRowHelpers.h"

#include "CaseFold.h"
#include "DataEditors.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "ExpressionCheck.h"
#include "MessageBoxes.h"
#include "PictureLoad.h"
#include "RowBinder.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvindo {

namespace {

TTableDef ImageTDef() {
  TTableDef def;
  def.name = QStringLiteral("ImageT");
  def.fields = {TFieldDef::Make(QStringLiteral("Image"), TFieldType::String, 1000),
                TFieldDef::Make(QStringLiteral("TransparentColor"), TFieldType::Integer)};
  def.fields[0].label = QStringLiteral("Kép");
  def.fields[1].label = QStringLiteral("Átlátszó szín");
  return def;
}

// The numbers do not follow the list order: "Felugró grafikon" is at index 3 with 4, "URL
// megnyitása" at index 4 with 3. Code that takes an index and code that takes the number must not
// be mixed.
const std::vector<TChoice> &JumpChoices() {
  static const std::vector<TChoice> items{
      {QStringLiteral("Nincs ugrás"), 0},    {QStringLiteral("Térkép oldalra"), 1},
      {QStringLiteral("Grafikon lapra"), 2}, {QStringLiteral("Felugró grafikon"), 4},
      {QStringLiteral("URL megnyitása"), 3}, {QStringLiteral("Képváltás"), 5}};
  return items;
}

const std::vector<TChoice> &FlowChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Nincs"), 0},
                                          {QStringLiteral("Balra"), 1},
                                          {QStringLiteral("Jobbra"), 2},
                                          {QStringLiteral("Fel"), 3},
                                          {QStringLiteral("Le"), 4}};
  return items;
}

// Null when the module has no data set of that name, so a caller can skip its work instead of
// failing.
TDataSet *DataSetOf(TDm &dm, const QString &name) {
  return dm.HasDataSet(name) ? &dm.DataSet(name) : nullptr;
}

// The folder of a full path with its trailing separator, and the file name, as the picture
// library keeps them.
std::pair<QString, QString> SplitPath(const QString &path) {
  // Both separators count and the later one wins: "C:\kep/a.png" gives "C:\kep/" and "a.png".
  // Without a separator the index is -1, so the folder is empty and the whole text is the file
  // name.
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return {path.left(slash + 1), path.mid(slash + 1)};
}

} // namespace

// --- The preview ----------------------------------------------------------------------------------

TPicturePreview::TPicturePreview(QWidget *parent) : QWidget(parent) {
  setMinimumSize(160, 120);
}

void TPicturePreview::SetPicture(const QImage &p) {
  picture = p;
  update();
}

// Painting and hit testing both use this rectangle, so a click maps to what is seen. A 400x200
// picture in a 160x120 widget is drawn 160x80, with a margin of (120 - 80) / 2 = 20 above and
// below.
QRect TPicturePreview::DrawnRect() const {
  if (picture.isNull())
    return QRect();
  const QSize drawn = picture.size().scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
}

std::optional<QPoint> TPicturePreview::SourcePixelAt(const QPoint &at) const {
  const QRect drawn = DrawnRect();
  // Clicks in the margins give no pixel. The empty test also covers a missing picture and keeps
  // the divisions below from dividing by zero.
  if (drawn.isEmpty() || !drawn.contains(at))
    return std::nullopt;
  // The pixel whose scaled square holds the point: never a blend of two.
  const int x = int(qint64(at.x() - drawn.left()) * picture.width() / drawn.width());
  // The product is taken in 64 bits because a large picture could overflow an int. For a 400x200
  // picture drawn 160x80 with its top at 20, y = 60 gives (60 - 20) * 200 / 80 = row 100.
  const int y = int(qint64(at.y() - drawn.top()) * picture.height() / drawn.height());
  return QPoint(std::clamp(x, 0, picture.width() - 1), std::clamp(y, 0, picture.height() - 1));
}

void TPicturePreview::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (!picture.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(DrawnRect(), picture);
  }
}

void TPicturePreview::mousePressEvent(QMouseEvent *e) {
  // The point is in widget coordinates, the ones SourcePixelAt expects.
  emit Pressed(e->position().toPoint());
  QWidget::mousePressEvent(e);
}

// --- The dialog -----------------------------------------------------------------------------------

TImageForm::TImageForm(TDm &dm, IPropertyDialogHost &host, TPictureList &pictures, QWidget *parent)
    : TPropertyDialog(dm, host, QStringLiteral("ImageForm"), QStringLiteral("képobjektumtulajdonságok"),
                      false, parent),
      ImageT(ImageTDef()), pictures(pictures) {
  setObjectName(QStringLiteral("ImageForm"));
  setWindowTitle(QStringLiteral("Kép tulajdonságok"));
  ImageT.Open();
  // The hook draws into Image1, which BuildPictureSide creates, so nothing may move ImageT between
  // here and that call.
  ImageT.AfterScroll = [this](TDataSet &) { ImageTAfterScroll(); };

  auto *sides = new QHBoxLayout;
  sides->addWidget(BuildPictureSide(), 1);
  sides->addWidget(BuildSettingsSide(), 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(sides, 1);
  layout->addWidget(ButtonRow());

  // FormCreate: the placement (the position only), the jump of the row.
  RestorePlacement();
  // The row is loaded first because ButtonModeComboChange reads the index of the bound combo.
  Binder().Load();
  ButtonModeComboChange();
  Elso = true;
}

TImageForm::~TImageForm() {
  // The hook captures this dialog, while ImageT is a member that outlives the destructor body.
  // Detaching it keeps the table's teardown from calling into a dialog that is already being
  // destroyed.
  ImageT.AfterScroll = nullptr;
}

QWidget *TImageForm::BuildPictureSide() {
  auto *side = new QWidget(this);
  auto *layout = new QVBoxLayout(side);
  layout->addWidget(new QLabel(QStringLiteral("Kép fájl"), side));
  ImageGrid = new QTableView(side);
  ImageGrid->setObjectName(QStringLiteral("ImageGrid"));
  auto *model = new TDataSetModel(&ImageT, ImageGrid);
  model->SetColumns({QStringLiteral("Image"), QStringLiteral("TransparentColor")});
  // Rows come only from "Hozzáad".
  model->SetReadOnly(true);
  ImageGrid->setModel(model);
  ImageGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ImageGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ImageGrid->verticalHeader()->hide();
  ImageGrid->horizontalHeader()->setStretchLastSection(true);
  // Grid and table follow each other: a row chosen in the grid moves the table here, and a move of
  // the table selects its row in the grid through SelectCurrentRow.
  connect(ImageGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [model](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
          });
  connect(&ImageT, &TDataSet::Scrolled, this, [this] { SelectCurrentRow(); });
  layout->addWidget(ImageGrid, 1);

  auto *buttons = new QHBoxLayout;
  const auto button = [side, buttons](const QString &caption, const QString &name) {
    auto *b = new QPushButton(caption, side);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  BitBtn1 = button(QStringLiteral("Hozzáad"), QStringLiteral("BitBtn1"));
  BitBtn2 = button(QStringLiteral("Töröl"), QStringLiteral("BitBtn2"));
  BitBtn3 = button(QStringLiteral("Átlátszó szín klikk"), QStringLiteral("BitBtn3"));
  BitBtn4 = button(QStringLiteral("Törlés"), QStringLiteral("BitBtn4"));
  connect(BitBtn1, &QPushButton::clicked, this, &TImageForm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TImageForm::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TImageForm::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TImageForm::BitBtn4Click);
  layout->addLayout(buttons);

  Image1 = new TPicturePreview(side);
  Image1->setObjectName(QStringLiteral("Image1"));
  connect(Image1, &TPicturePreview::Pressed, this, &TImageForm::Image1MouseDown);
  layout->addWidget(Image1, 1);
  return side;
}

QWidget *TImageForm::BuildSettingsSide() {
  auto *side = new QWidget(this);
  auto *form = new QFormLayout(side);
  // Each editor is registered under its column name; FormShow and NewVariableList ask for the
  // expression editors by these same names.
  const auto expression = [this, side](const QString &field) {
    TExpressionEdit *e = MakeExpressionEdit(field, side);
    editors.insert(field, e);
    return e;
  };
  form->addRow(QStringLiteral("Látható"), expression(QStringLiteral("Visible")));
  form->addRow(QStringLiteral("Villog"), expression(QStringLiteral("Blink")));
  form->addRow(QStringLiteral("Forog"), expression(QStringLiteral("Rotating")));
  form->addRow(QStringLiteral("Forgatás °"), expression(QStringLiteral("Rotation")));
  form->addRow(QStringLiteral("Sebesség"), expression(QStringLiteral("Sebesseg")));
  const QString reverseHint = QStringLiteral("Ha a kifejezés értéke 1, akkor vízszintesen tükröz\n"
                                             "ha a kifejezés értéke 2, akkor függőlegesen tükröz.\n"
                                             "ha 0, vagy nincs kitöltve, akkor nem tükröz.");
  ReverseLabel = new QLabel(QStringLiteral("Tükrözés"), side);
  ReverseLabel->setToolTip(reverseHint);
  TExpressionEdit *reverse = expression(QStringLiteral("Reverse"));
  reverse->setToolTip(reverseHint);
  form->addRow(ReverseLabel, reverse);
  TExpressionEdit *change = expression(QStringLiteral("CaptionValue"));
  change->setToolTip(QStringLiteral("Ha <0 akkor filmvetítés, \n"
                                    "ha >=0 akkor a megadott számú képet jeleníti meg. \n"
                                    "Az első kép a 0, a második az 1, ..."));
  form->addRow(QStringLiteral("Képváltás"), change);

  auto *flow = new QComboBox(side);
  flow->setObjectName(QStringLiteral("FlowCombo"));
  Binder().BindChoice(flow, QStringLiteral("Flow"), FlowChoices());
  editors.insert(QStringLiteral("Flow"), flow);
  form->addRow(QStringLiteral("Úsztatás"), flow);
  const auto check = [this, side](const QString &caption, const QString &field) {
    auto *box = new QCheckBox(caption, side);
    box->setObjectName(field + QStringLiteral("Check"));
    Binder().BindCheck(box, field);
    editors.insert(field, box);
    return box;
  };
  form->addRow(QString(), check(QStringLiteral("Mozaik"), QStringLiteral("Mozaik")));
  form->addRow(QString(), check(QStringLiteral("Minden oldalra"), QStringLiteral("AllPage")));
  form->addRow(QString(), check(QStringLiteral("Eredeti méret"), QStringLiteral("AutoSize")));

  QPlainTextEdit *sugo = HintMemo(*this, side, 60);
  editors.insert(QStringLiteral("Hint"), sugo);
  form->addRow(QStringLiteral("Súgó "), sugo);

  ButtonModeCombo = new QComboBox(side);
  ButtonModeCombo->setObjectName(QStringLiteral("ButtonModeCombo"));
  Binder().BindChoice(ButtonModeCombo, QStringLiteral("ClickOperation"), JumpChoices(),
                      [this] { ButtonModeComboChange(); });
  editors.insert(QStringLiteral("ClickOperation"), ButtonModeCombo);
  form->addRow(QStringLiteral("Ugrás"), ButtonModeCombo);
  TargetLabel = new QLabel(QStringLiteral("Térkép"), side);
  TargetLabel->setObjectName(QStringLiteral("TargetLabel"));
  // Not bound here, unlike its neighbours: what it selects depends on the jump, so ShowJumpTarget
  // receives it together with the binder.
  TerkepSelectCombo = new TLookupCombo(side);
  TerkepSelectCombo->setObjectName(QStringLiteral("TerkepSelectCombo"));
  form->addRow(TargetLabel, TerkepSelectCombo);
  Url = new QPlainTextEdit(side);
  Url->setObjectName(QStringLiteral("Url"));
  Url->setMaximumHeight(48);
  Binder().BindMemo(Url, QStringLiteral("URL"));
  editors.insert(QStringLiteral("URL"), Url);
  form->addRow(QString(), Url);

  auto *position = new QGroupBox(QStringLiteral("Pozíció és méret"), side);
  auto *pos = new QFormLayout(position);
  const QStringList captions{QStringLiteral("X koordináta"), QStringLiteral("Y koordináta"),
                             QStringLiteral("Szélesség"), QStringLiteral("Magasság")};
  // Matched with the captions by position, so both lists must keep the same order. The spelling
  // matters too, as each name is the bound column, the key in editors and the start of the object
  // name.
  const QStringList fields{QStringLiteral("Xpoz"), QStringLiteral("YPoz"), QStringLiteral("Width"),
                           QStringLiteral("Height")};
  for (int i = 0; i < 4; ++i) {
    auto *e = new TNumberEdit(position);
    e->setObjectName(fields[i] + QStringLiteral("Edit"));
    e->SetDisplayFormat(QStringLiteral("#0"));
    e->SetLimits(-100000, 100000);
    Binder().BindNumber(e, fields[i]);
    editors.insert(fields[i], e);
    pos->addRow(captions[i], e);
  }
  form->addRow(position);
  return side;
}

// Runs once from the constructor and again from the combo's binding. It passes the position in
// JumpChoices, not the number paired with the caption.
void TImageForm::ButtonModeComboChange() {
  ShowJumpTarget(ButtonModeCombo->currentIndex(), Binder(), dm, host.Vars(), TargetLabel, TerkepSelectCombo,
                 Url, savedVars);
}

void TImageForm::FormShow() {
  ImageT.EmptyTable();
  const QString caption = ControlsT.Active() ? ControlsT.FieldByName("Caption").AsString() : QString();
  // "\r\n" stands first in the pattern so that it counts as one break; otherwise it would leave an
  // empty line between two pictures. An empty Caption splits into one empty line, which is dropped
  // below, so the list ends up empty and FormActivate offers the file dialog.
  QStringList lines = caption.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // The break after the last line ends it; it starts none.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  QStringList wrong;
  for (const QString &line : std::as_const(lines)) {
    ImageT.Append();
    const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
    QString colour;
    if (semicolon >= 0) {
      ImageT.FieldByName("Image").SetAsString(line.left(semicolon));
      colour = line.mid(semicolon + 1).trimmed();
      bool ok = false;
      // "a.png;255" gives the colour 255. "a.png;" fails the conversion too, but an empty text
      // simply means no transparent colour, so only a non-empty one is reported.
      const int value = colour.toInt(&ok);
      if (ok)
        ImageT.FieldByName("TransparentColor").SetAsInteger(value);
      else if (!colour.isEmpty())
        wrong << QStringLiteral("%1: \"%2\"").arg(line.left(semicolon), colour);
    } else {
      ImageT.FieldByName("Image").SetAsString(line);
      // A list of one picture kept its colour in ColorValue.
      const QString value = ControlsT.FieldByName("ColorValue").AsString().trimmed();
      bool ok = false;
      const int number = value.toInt(&ok);
      // ColorValue holds a single number, so it is used only when the list has a single line. If
      // it is not an integer the colour stays null, without a message.
      if (lines.size() == 1 && ok)
        ImageT.FieldByName("TransparentColor").SetAsInteger(number);
    }
    ImageT.Post();
  }
  ImageT.First();
  // Called outright so that the preview is right even when First has no row to move to.
  ImageTAfterScroll();
  if (!wrong.isEmpty())
    ShowMessageBox(QStringLiteral("Az átlátszó szín nem egész szám, ezek a képek átlátszó szín nélkül "
                                  "szerepelnek:\r") +
                   wrong.join(QLatin1Char('\r')));
  // Checks the expressions as they were loaded, before the user types anything.
  for (const char *f : {"Rotating", "Reverse", "Rotation", "Sebesseg", "Blink", "Visible", "CaptionValue"})
    ShowExpressionCheck(host.ExpressionCheck(), Editor(QString::fromLatin1(f)), nullptr);
}

bool TImageForm::event(QEvent *e) {
  const bool handled = TPropertyDialog::event(e);
  if (e->type() == QEvent::WindowActivate && Elso)
    // After the activation is through: the file dialog is modal over this one.
    QMetaObject::invokeMethod(this, &TImageForm::FormActivate, Qt::QueuedConnection);
  return handled;
}

void TImageForm::FormActivate() {
  // Several activations can queue this call before the first one runs; the later ones find Elso
  // cleared and stop here.
  if (!Elso)
    return;
  // Cleared before the file dialog opens: closing that dialog activates this window again, and
  // with Elso still set a cancelled choice would bring the dialog straight back.
  Elso = false;
  if (ImageT.IsEmpty())
    BitBtn1Click();
}

// Builds the filter from the formats Qt can read here, for example "Képek (*.png *.jpg);;Minden
// fájl (*)". A cancelled dialog returns an empty text, which BitBtn1Click takes as nothing to add.
QString TImageForm::OpenPictureFile() {
  QStringList patterns;
  for (const QByteArray &format : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  QFileDialog dialog(this, QStringLiteral("Kép megnyitása"), QString(),
                     QStringLiteral("Képek (%1);;Minden fájl (*)").arg(patterns.join(QLatin1Char(' '))));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}

void TImageForm::ForgetPicture(const QString &path) {
  const auto [directory, fileName] = SplitPath(path);
  try {
    const TSqlDialect d = dm.Connection.Dialect();
    // The columns and the values are both case-folded, so a picture stored under another letter
    // case is matched too. The values follow the order of the question marks: file name, then
    // directory.
    dm.Connection.Exec(QStringLiteral("DELETE FROM Picture WHERE ") +
                           FoldedSql(QStringLiteral("FileName"), d) + QStringLiteral("=? AND ") +
                           FoldedSql(QStringLiteral("Directory"), d) + QStringLiteral("=?"),
                       {FoldCase(fileName), FoldCase(directory)});
    // This is the data module's data set named ImageT, not the dialog's own table. Refreshing it
    // brings an open picture library in line with the deletion.
    if (TDataSet *library = DataSetOf(dm, QStringLiteral("ImageT")); library && library->Active())
      library->Refresh();
  } catch (const EDatabaseError &e) {
    ShowMessageBox(QStringLiteral("A kép a képtárból nem törölhető.\r") + e.Message());
  }
  // Reached after a database error as well: the message is shown, and the picture still leaves the
  // list held in memory.
  pictures.Remove(path);
}

void TImageForm::BitBtn1Click() {
  const QString path = OpenPictureFile();
  if (path.isEmpty())
    return;
  // Read afresh from the file from now on.
  ForgetPicture(path);
  // The row is added only after ForgetPicture, since drawing the preview loads through the same
  // picture list and could otherwise show the earlier content of the file.
  ImageT.Append();
  ImageT.FieldByName("Image").SetAsString(path);
  ImageT.Post();
  // Image is still empty while the row is being appended, so the preview is drawn again once the
  // path is posted.
  ImageTAfterScroll();
}

void TImageForm::BitBtn2Click() {
  if (ImageT.IsEmpty())
    return;
  // Takes the row out of this object's list only; the file and the picture library are not
  // touched.
  ImageT.Delete();
  ImageTAfterScroll();
}

void TImageForm::BitBtn3Click() {
  // The cross cursor is itself the picking mode: Image1MouseDown tests the cursor's shape and no
  // other flag exists.
  setCursor(Qt::CrossCursor);
}

void TImageForm::BitBtn4Click() {
  if (ImageT.IsEmpty())
    return;
  ImageT.Edit();
  // Null, not 0, means no transparent colour; 0 is black.
  ImageT.FieldByName("TransparentColor").Clear();
  ImageT.Post();
}

void TImageForm::Image1MouseDown(const QPoint &at) {
  if (cursor().shape() != Qt::CrossCursor)
    return;
  // Picking ends with the first click on the preview, even one that hits a margin or a placeholder
  // and changes nothing.
  unsetCursor();
  // The picture's own pixel under the pointer: the screen may not be readable, and a scaled
  // preview shows blends that match no pixel of the picture.
  const std::optional<QPoint> pixel = Image1->SourcePixelAt(at);
  if (!pixel || !previewIsPicture || ImageT.IsEmpty())
    return;
  const QRgb rgb = Image1->Picture().pixel(*pixel);
  ImageT.Edit();
  // Red goes into the lowest byte, the reverse of QRgb, and alpha is dropped. Red 255, green 128,
  // blue 0 gives 255 + 128 * 256 = 33023.
  ImageT.FieldByName("TransparentColor").SetAsInteger(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
  ImageT.Post();
}

void TImageForm::ImageTAfterScroll() {
  // Reset first, so that the exit for an empty list and the failure path both leave colour picking
  // off.
  previewIsPicture = false;
  if (ImageT.IsEmpty()) {
    Image1->SetPicture(QImage());
    return;
  }
  const QString path = ImageT.FieldByName("Image").AsString();
  // Any exception ends here as a placeholder bearing its text, since this runs from event
  // handlers, which must not let one escape into Qt. The flag is set only after the load has
  // succeeded.
  try {
    Image1->SetPicture(LoadControlPicture(TPictureSources{pictures, &dm.Connection}, path));
    previewIsPicture = true;
  } catch (...) {
    // No colour is picked from the placeholder.
    Image1->SetPicture(PicturePlaceholder(path, CurrentExceptionText(), 0, 0));
  }
}

void TImageForm::SelectCurrentRow() {
  const int row = ImageT.Active() ? ImageT.VisibleRowOfCurrent() : -1;
  // The comparison ends the round trip: setting the grid's index moves the table, which calls this
  // method again with the rows already equal. A closed table gives -1 and leaves the grid alone.
  if (row >= 0 && ImageGrid->currentIndex().row() != row)
    ImageGrid->setCurrentIndex(ImageGrid->model()->index(row, 0));
}

QStringList TImageForm::ListedPictures() {
  // A row still being edited is posted first, so its values are part of the result.
  if (ImageT.State() == TDataSetState::Edit || ImageT.State() == TDataSetState::Insert)
    ImageT.Post();
  QStringList lines;
  // The walk moves the table's own current row and does not put it back.
  ImageT.First();
  while (!ImageT.Eof()) {
    const TField &colour = ImageT.FieldByName("TransparentColor");
    // The semicolon is written even without a colour. A lone "a.png" would make FormShow fall back
    // to ColorValue, and a colour the user had cleared could return.
    lines << ImageT.FieldByName("Image").AsString() + QLatin1Char(';') +
                 (colour.IsNull() ? QString() : QString::number(colour.AsInteger()));
    ImageT.Next();
  }
  return lines;
}

// The same seven expression editors that FormShow checks; a new expression field has to be added
// to both lists.
QList<QWidget *> TImageForm::NewVariableList() {
  QList<QWidget *> list;
  for (const char *f : {"Rotating", "Reverse", "Rotation", "Sebesseg", "Visible", "CaptionValue", "Blink"})
    list << Editor(QString::fromLatin1(f));
  return list;
}

void TImageForm::WriteUnboundColumns() {
  // Caption has no bound editor here, so it is written by hand, and only while the row is being
  // edited.
  if (!Binder().Editing())
    return;
  QString text;
  // Every line gets a break, the last one too: a.png with 255 and b.png without a colour become
  // "a.png;255\r\nb.png;\r\n". FormShow drops the empty piece after the final break, so the list
  // reads back with the same two rows.
  for (const QString &line : ListedPictures())
    text += line + QStringLiteral("\r\n");
  ControlsT.FieldByName("Caption").SetAsString(text);
}

} // namespace tarvindo
