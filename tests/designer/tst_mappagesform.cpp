// "Új oldal" of the map pages' settings page in the main window: the real page dialog, the real
// data module and the map tabs the screens build.
#include <QtTest>

#include "ChildIndex.h"
#include "DmData.h"
#include "MainForm.h"
#include "MapForm.h"
#include "MapPagesPage.h"
#include "ModalHelper.h"
#include "StartedProject.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

using namespace tarvindo;

namespace {

// The main window over a project started with the window's own table handlers, as the program
// starts it; the window goes before the project.
struct TStation {
  std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
  test::TStartedProject p{[this](TDm &dm, TStartUpHooks &hooks) { form->ConnectDataModule(dm, hooks); }};
  TDmData data{*p.dm};
  TStation() {
    form->Arguments.clear();
    form->SetData(&data);
  }
  ~TStation() {
    form->SetData(nullptr);
    form.reset();
  }
};

} // namespace

class TestMapPagesForm : public QObject {
  Q_OBJECT

 private slots:
  void newPageThroughTheDialog();
  void designModeInTheWindow();
};

void TestMapPagesForm::newPageThroughTheDialog() {
  TStation s;
  test::TStartedProject &p = s.p;
  auto *page = s.form->findChild<TMapPagesPage *>(QStringLiteral("MapPagesPage"));
  QVERIFY(page);
  auto *tabs = s.form->findChild<QTabWidget *>(QStringLiteral("MapPages"));
  QVERIFY(tabs);
  const int tabsBefore = tabs->count();
  const int rowsBefore = p.Scalar(p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM Maps")).toInt();

  // The name is typed: the dialog's editors write their field on the user's edits only, so a text
  // set by the program leaves the name empty and OK opens a message box. Every dialog that is not
  // the page dialog is recorded and closed, and a page dialog that stayed open is cancelled, so
  // that a refused OK fails the test instead of waiting for a hand.
  bool shown = false;
  QStringList others;
  fixture::PollModal([&](QWidget &w) {
    auto *dialog = qobject_cast<TMapForm *>(&w);
    if (!dialog) {
      others << w.windowTitle() + QStringLiteral(": ") +
                    (qobject_cast<QMessageBox *>(&w) ? qobject_cast<QMessageBox *>(&w)->text() : QString());
      w.close();
      return false;
    }
    if (shown) {
      dialog->reject();
      return true;
    }
    shown = true;
    for (const QChar c : QStringLiteral("Kazán's lap"))
      QTest::sendKeyEvent(QTest::Click, dialog->FejlecEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Queued, so that the poll goes on while a message box of the OK waits for its answer.
    QMetaObject::invokeMethod(dialog->OkBtn, &QPushButton::click, Qt::QueuedConnection);
    return false;
  });
  page->NewPageBtn->click();
  QVERIFY(shown);
  QCOMPARE(others, QStringList());
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM Maps")).toInt(), rowsBefore + 1);
  QCOMPARE(tabs->count(), tabsBefore + 1);
  QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Kazán's lap"));
  QCOMPARE(Tag(tabs->widget(tabs->count() - 1)),
           p.Scalar(p.dm->Connection, QStringLiteral("SELECT ID FROM Maps WHERE MapName = 'Kazán''s lap'"))
               .toInt());
}

// The window's side of the switch: the mode item in the map pages' menu, hidden without a user of
// rights 100; the design panel at the top; the message panel moving to the bottom with its label
// hidden, and back.
void TestMapPagesForm::designModeInTheWindow() {
  TStation s;
  TMainForm &form = *s.form;
  form.show();
  auto *mode = form.findChild<QAction *>(QStringLiteral("TervezoMod"));
  auto *menu = form.findChild<QMenu *>(QStringLiteral("TerkepMenu"));
  QVERIFY(mode && menu);
  QVERIFY(menu->actions().contains(mode));
  QVERIFY(!mode->isVisible());
  auto *panel = form.findChild<QToolBar *>(QStringLiteral("DesignPanel"));
  auto *errorPanel = form.findChild<QWidget *>(QStringLiteral("ErrorPanel"));
  auto *errorInfo = form.findChild<QWidget *>(QStringLiteral("ErrorInfo"));
  QVERIFY(panel && errorPanel && errorInfo);
  QCOMPARE(form.toolBarArea(panel), Qt::TopToolBarArea);
  QVERIFY(!panel->isVisible());
  auto *layout = qobject_cast<QBoxLayout *>(form.centralWidget()->layout());
  QCOMPARE(layout->indexOf(errorPanel), 0);

  mode->setChecked(true);
  QVERIFY(panel->isVisible());
  QVERIFY(!errorPanel->isVisible());
  QCOMPARE(layout->indexOf(errorPanel), layout->count() - 1);
  QVERIFY(!errorInfo->isVisibleTo(errorPanel));

  mode->setChecked(false);
  QVERIFY(!panel->isVisible());
  QVERIFY(errorPanel->isVisible());
  QVERIFY(errorInfo->isVisible());
  QCOMPARE(layout->indexOf(errorPanel), 0);
}

QTEST_MAIN(TestMapPagesForm)
#include "tst_mappagesform.moc"
