// The polygon point editor over a shown shape dialog, offscreen over a started project: the points
// zoomed and spread over the object's size, "Rendben" back into the dialog's point table, the
// markers moved and deleted, the regular polygons and "Átlátszó".
#include "BlinkShape.h"
#include "DialogStation.h"
#include "PolygonForm.h"
#include "ShapeForm.h"

#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "WindowWait.h"
#include "XServer.h"

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

QList<QPoint> MarkerPlaces(TPolygonForm &e) {
  QList<QPoint> out;
  for (TBlinkShape *m : e.Markers())
    out << m->pos();
  return out;
}

QList<int> MarkerTags(TPolygonForm &e) {
  QList<int> out;
  for (TBlinkShape *m : e.Markers())
    out << m->property("Tag").toInt();
  return out;
}

QList<QPoint> PolyRows(TDataSet &poly) {
  QList<QPoint> out;
  poly.First();
  while (!poly.Eof()) {
    out << QPoint(poly.FieldByName("X").AsInteger(), poly.FieldByName("Y").AsInteger());
    poly.Next();
  }
  return out;
}

// A shape dialog shown on a polygon row; its editor shows with it.
struct TPolygonStation {
  TDialogStation s;
  std::unique_ptr<TShapeForm> dialog;
  int id = 0;

  TPolygonStation(const QString &files, QSize size, double zoom = 1.0) {
    s.host.zoom = zoom;
    id = s.AddShape(6, {{QStringLiteral("Files"), files},
                        {QStringLiteral("Width"), size.width()},
                        {QStringLiteral("Height"), size.height()}});
    s.EditRow(id);
    dialog = std::make_unique<TShapeForm>(*s.p.dm, s.host);
    dialog->show();
  }
  ~TPolygonStation() {
    if (dialog->isVisible())
      dialog->reject();
    s.ControlsT.Cancel();
  }
  TPolygonForm &Editor() { return *dialog->PolygonForm; }
};

} // namespace

class TestPolygonForm : public QObject {
  Q_OBJECT

 private slots:
  void pointsZoomedAndTakenBack_data();
  void pointsZoomedAndTakenBack();
  void movingMarkers();
  void toerles_data();
  void toerles();
  void regularPolygon();
  void transparency();
  void transparencyShowsTheMap();
  void onXServer();
};

// The points spread over the object's size and zoomed; "Rendben" divides by the zoom again into
// the dialog's point table and writes the size, and the editor hides.
void TestPolygonForm::pointsZoomedAndTakenBack_data() {
  QTest::addColumn<QString>("files");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<double>("zoom");
  QTest::addColumn<QList<QPoint>>("shown");
  QTest::addColumn<QList<QPoint>>("taken");
  QTest::newRow("zoom 1.5") << "10,20;40,60;" << QSize(40, 60) << 1.5 << QList<QPoint>{{15, 30}, {60, 90}}
                            << QList<QPoint>{{10, 20}, {40, 60}};
  QTest::newRow("twice as wide") << "10,20;40,60;" << QSize(80, 60) << 1.0
                                 << QList<QPoint>{{20, 20}, {80, 60}} << QList<QPoint>{{20, 20}, {80, 60}};
  QTest::newRow("size of the points")
      << "0,0;30,5;12,40;" << QSize(30, 40) << 1.0 << QList<QPoint>{{0, 0}, {30, 5}, {12, 40}}
      << QList<QPoint>{{0, 0}, {30, 5}, {12, 40}};
}

void TestPolygonForm::pointsZoomedAndTakenBack() {
  QFETCH(QString, files);
  QFETCH(QSize, size);
  QFETCH(double, zoom);
  QFETCH(QList<QPoint>, shown);
  QFETCH(QList<QPoint>, taken);
  TPolygonStation st(files, size, zoom);
  TPolygonForm &e = st.Editor();
  QVERIFY(e.isVisible());
  QCOMPARE(e.windowTitle(), QStringLiteral("Polygon"));
  QCOMPARE(e.EditorPoints, shown);
  QCOMPARE(MarkerPlaces(e), shown);
  QCOMPARE(MarkerTags(e), (QList<int>{1, 2, 3}).mid(0, shown.size()));
  QVERIFY(e.Polygon && e.Polygon->property("Tag").toInt() == 0);
  // Box stands over the object: a marker's centre on its point of the map.
  const QPoint object(qRound(30 * zoom), qRound(40 * zoom));
  QCOMPARE(e.Box->mapToGlobal(QPoint(4, 4)), st.s.host.mapOrigin + object);

  e.ToolButton1->click();
  QCOMPARE(PolyRows(st.dialog->PolyT), taken);
  QCOMPARE(st.s.ControlsT.FieldByName("Width").AsInteger(), size.width());
  QCOMPARE(st.s.ControlsT.FieldByName("Height").AsInteger(), size.height());
  QVERIFY(!e.isVisible());
  // Files waits for the dialog's OK.
  QCOMPARE(st.s.ControlsT.FieldByName("Files").AsString(), files);
}

// Arrow keys move the selected marker, kept inside Box; its point follows, the status bar tells
// the place; "Új pont" appends a point below and right of the last; "Mégse" loads the row again;
// F1 asks the editor's help.
void TestPolygonForm::movingMarkers() {
  TPolygonStation st(QStringLiteral("0,0;100,0;50,100;"), QSize(100, 100));
  TPolygonForm &e = st.Editor();
  e.Select({e.Markers().first()});
  QTest::keyClick(e.Box, Qt::Key_Left);
  QTest::keyClick(e.Box, Qt::Key_Up);
  QCOMPARE(e.EditorPoints.first(), QPoint(0, 0));
  for (int i = 0; i < 3; ++i)
    QTest::keyClick(e.Box, Qt::Key_Right);
  QTest::keyClick(e.Box, Qt::Key_Down);
  QCOMPARE(e.EditorPoints.first(), QPoint(3, 1));
  QCOMPARE(e.Markers().first()->pos(), QPoint(3, 1));
  e.ResizerMouseMove(QPoint(70, 70));
  QCOMPARE(e.StatusPanels[0]->text(), QStringLiteral(" X: 3"));
  QCOMPARE(e.StatusPanels[1]->text(), QStringLiteral(" Y: 1"));
  e.Select({});
  e.ResizerMouseMove(QPoint(70, 70));
  QCOMPARE(e.StatusPanels[0]->text(), QStringLiteral(" X: 66"));

  // Dragged past the bottom: the marker stops with its top at Box height - 9.
  e.Select({e.Markers().last()});
  e.ResizerMoveSelection(0, 5000);
  e.ResizerAfterMoveSelection();
  QCOMPARE(e.EditorPoints.last().y(), e.Box->height() - 9);

  e.ToolButton3->click();
  QCOMPARE(e.EditorPoints.size(), 4);
  QCOMPARE(e.EditorPoints.last(), e.EditorPoints[2] + QPoint(10, 10));
  QCOMPARE(MarkerTags(e), (QList<int>{1, 2, 3, 4}));

  e.ToolButton2->click();
  QCOMPARE(e.EditorPoints, (QList<QPoint>{{0, 0}, {100, 0}, {50, 100}}));
  QCOMPARE(MarkerTags(e), (QList<int>{1, 2, 3}));

  QTest::keyClick(e.Box, Qt::Key_F1);
  QCOMPARE(st.s.host.help, QStringList{QStringLiteral("poligonszerkesztőablak")});
}

// "Törlés" only with more than two points and one marker selected; the later tags move down.
void TestPolygonForm::toerles_data() {
  QTest::addColumn<QString>("files");
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<QList<QPoint>>("left");
  QTest::newRow("triangle") << "0,0;100,0;50,100;" << QList<int>{2}
                            << QList<QPoint>{{0, 0}, {100, 0}, {50, 100}};
  QTest::newRow("square, the third selected")
      << "0,0;100,0;100,100;0,100;" << QList<int>{3} << QList<QPoint>{{0, 0}, {100, 0}, {0, 100}};
  QTest::newRow("square, none selected")
      << "0,0;100,0;100,100;0,100;" << QList<int>{} << QList<QPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  QTest::newRow("square, two selected") << "0,0;100,0;100,100;0,100;" << QList<int>{1, 2}
                                        << QList<QPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
}

void TestPolygonForm::toerles() {
  QFETCH(QString, files);
  QFETCH(QList<int>, selected);
  QFETCH(QList<QPoint>, left);
  TPolygonStation st(files, QSize(100, 100));
  TPolygonForm &e = st.Editor();
  QList<TBlinkShape *> markers;
  for (int tag : std::as_const(selected))
    markers << e.Markers()[tag - 1];
  e.Select(markers);
  e.ToolButton4->click();
  QCOMPARE(e.EditorPoints, left);
  QCOMPARE(MarkerPlaces(e), left);
  QList<int> tags;
  for (int i = 1; i <= left.size(); ++i)
    tags << i;
  QCOMPARE(MarkerTags(e), tags);
}

// "Négyzet" on a 100 x 100 panel: a square on its corner, touching the left and top edges.
void TestPolygonForm::regularPolygon() {
  TPolygonStation st(QStringLiteral("0,0;10,10;"), QSize(10, 10));
  TPolygonForm &e = st.Editor();
  e.Box->resize(100, 100);
  QAction *square = nullptr;
  for (QAction *a : e.PolygonMenu->actions())
    if (a->text() == QStringLiteral("Négyzet"))
      square = a;
  QVERIFY(square);
  square->trigger();
  QCOMPARE(e.EditorPoints, (QList<QPoint>{{46, 0}, {0, 46}, {46, 92}, {92, 46}}));
  QCOMPARE(MarkerTags(e), (QList<int>{1, 2, 3, 4}));
  QCOMPARE(e.PolygonMenu->actions().size(), 8);
}

// The first activation presses "Átlátszó": the window keeps only the polygon and the markers over
// the map; released, the whole window shows again.
void TestPolygonForm::transparency() {
  TPolygonStation st(QStringLiteral("0,0;100,0;50,100;"), QSize(100, 100));
  TPolygonForm &e = st.Editor();
  QVERIFY(e.FirstStart);
  QVERIFY(e.mask().isEmpty());
  QApplication::setActiveWindow(&e);
  QTRY_VERIFY(!e.FirstStart);
  QVERIFY(e.TransparentBtn->isChecked());
  const QPoint box = e.Box->mapTo(&e, QPoint(0, 0));
  const QRegion mask = e.mask();
  QVERIFY(mask.contains(box + QPoint(54, 30)));          // inside the polygon
  QVERIFY(mask.contains(box + QPoint(50 + 8, 100 + 8))); // the third marker's corner
  QVERIFY(!mask.contains(box + QPoint(8, 90)));          // Box beside the polygon
  QVERIFY(mask.contains(e.ToolButton1->mapTo(&e, QPoint(2, 2))));

  e.TransparentBtn->click();
  QVERIFY(!e.TransparentBtn->isChecked());
  QVERIFY(e.mask().isEmpty());
  // Hidden and shown again, the editor keeps its first activation done.
  e.hide();
  e.show();
  QApplication::setActiveWindow(&e);
  QVERIFY(!e.TransparentBtn->isChecked());
}

// On a real X screen under a window manager: with "Átlátszó" down the map behind the editor shows
// beside the polygon, the polygon itself covers it; released, the panel covers the map again.
void TestPolygonForm::transparencyShowsTheMap() {
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QSKIP("needs an X screen (onXServer runs it there)");
  QWidget map;
  map.setWindowFlag(Qt::FramelessWindowHint);
  map.setAutoFillBackground(true);
  QPalette red = map.palette();
  red.setColor(QPalette::Window, Qt::red);
  map.setPalette(red);
  map.setGeometry(100, 100, 500, 500);
  map.show();
  QVERIFY(QTest::qWaitForWindowExposed(&map));

  // The editor stands over the map at the host's map origin (200, 150) plus the object's place.
  TPolygonStation st(QStringLiteral("0,0;100,0;50,100;"), QSize(100, 100));
  st.dialog->move(700, 50);
  TPolygonForm &e = st.Editor();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  QVERIFY(map.geometry().contains(e.Box->mapToGlobal(QPoint(0, 0))));
  e.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(!e.FirstStart, tarvindo::test::kWindowActiveMs);
  QVERIFY(e.TransparentBtn->isChecked());
  const auto pixel = [&](const QPoint &inBox) {
    const QPoint at = e.Box->mapToGlobal(inBox);
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
  };
  QTRY_COMPARE_WITH_TIMEOUT(pixel(QPoint(8, 90)), QColor(Qt::red), tarvindo::test::kWindowEventMs);
  QVERIFY(pixel(QPoint(54, 30)) != QColor(Qt::red));

  e.TransparentBtn->click();
  QTRY_COMPARE_WITH_TIMEOUT(pixel(QPoint(8, 90)), QColor(0xA0, 0xA0, 0xA4), tarvindo::test::kWindowEventMs);
}

// The transparency once more, on a private X server under openbox.
void TestPolygonForm::onXServer() {
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    QSKIP("this run is the one on the X server");
  for (const char *tool : {"Xvfb", "openbox"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      continue;
    if (qEnvironmentVariableIsSet("CI"))
      QFAIL(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    QSKIP("Xvfb or openbox is not installed");
  }
  test::TXServer x;
  const QString failure = x.Start(true);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.Name());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("transparencyShowsTheMap")});
  QVERIFY(run.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(run.readAll());
  QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
  QVERIFY2(output.contains(QStringLiteral("PASS   : TestPolygonForm::transparencyShowsTheMap()")),
           qPrintable(output));
}

QTEST_MAIN(TestPolygonForm)
#include "tst_polygonform.moc"
