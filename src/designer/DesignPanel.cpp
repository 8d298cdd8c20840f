/*
 * Builds the design tool bar: the constructor creates the buttons in the order in which they
 * appear and stores them in the public members. Selection and placement tools share one exclusive
 * group, whose ids tell which tool is down. No click is connected here; other code reaches the
 * buttons through the members or, by object name, through Button().
 */
#include "DesignPanel.h"

#include <QButtonGroup>
#include <QToolButton>

namespace tarvindo {

TDesignPanel::TDesignPanel(QWidget *parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("DesignPanel"));
  setMovable(false);
  setFloatable(false);
  // Each call appends to the bar, so the order of the calls is the order on screen. The object
  // name set here is what Button() searches for.
  auto button = [this](const char *name, const QString &text, const QString &hint, bool checkable = false) {
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    addWidget(b);
    return b;
  };
  UndoBtn = button("UndoBtn", QStringLiteral("↶"), QStringLiteral("Visszavonás"));
  RedoBtn = button("RedoBtn", QStringLiteral("↷"), QStringLiteral("Visszavonás visszavonása"));
  addSeparator();
  ToolGroup = new QButtonGroup(this);
  // Pressing one tool releases the one that was down, so exactly one of them is active.
  ToolGroup->setExclusive(true);
  toolSelectBtn = button("toolSelectBtn", QStringLiteral("➚"), QStringLiteral("Elem kiválasztása"), true);
  toolSelectBtn->setChecked(true);
  // Id 0 means that no placement tool is chosen; the placement tools take the ids from 1.
  ToolGroup->addButton(toolSelectBtn, 0);
  // The position in this table decides the object kind: the first row gets 1 and the last gets 8.
  // Moving a row or inserting one in the middle would change the kinds of the buttons after it.
  static const struct {
    const char *name, *text, *hint;
  } placement[] = {
      {"toolTextBtn", "Aa", "Szöveg objektum"},        {"toolShapeBtn", "▭", "Alakzat objektum"},
      {"toolButtonBtn", "Gomb", "Gomb objektum"},      {"toolEditBtn", "0.0", "Változó objektum"},
      {"toolBarGraphBtn", "▮", "Bárgráf objektum"},    {"toolImageBtn", "Kép", "Kép objektum"},
      {"toolGaugeBtn", "◔", "Mutatós műszer kijelző"}, {"cySpeedButton1", "∿", "Grafikon objektum"}};
  int tag = 1;
  for (const auto &p : placement) {
    // The table holds UTF-8 bytes, so glyphs and accented hints must go through fromUtf8; a
    // Latin-1 conversion would garble them.
    QToolButton *b = button(p.name, QString::fromUtf8(p.text), QString::fromUtf8(p.hint), true);
    // The same number is stored as the property and as the group id, so the kind can be read from
    // the button or from ToolGroup->checkedId().
    b->setProperty("tag", tag);
    ToolGroup->addButton(b, tag);
    PlacementTools.append(b);
    ++tag;
  }
  addSeparator();
  toolCutBtn = button("toolCutBtn", QStringLiteral("✂"), QStringLiteral("Kivág"));
  toolCopyBtn = button("toolCopyBtn", QStringLiteral("⎘"), QStringLiteral("Másol"));
  toolPasteBtn = button("toolPasteBtn", QStringLiteral("⎀"), QStringLiteral("Beilleszt"));
  toolDeleteBtn = button("toolDeleteBtn", QStringLiteral("✕"), QStringLiteral("Töröl"));
  addSeparator();
  toolSendToBackBtn = button("toolSendToBackBtn", QStringLiteral("▁"), QStringLiteral("Hátra küld"));
  toolBringToFrontBtn = button("toolBringToFrontBtn", QStringLiteral("▔"), QStringLiteral("Előre hoz"));
  addSeparator();
  GridVisibleBtn =
      button("GridVisibleBtn", QStringLiteral("⋮⋮"), QStringLiteral("Rácspontok megjelenítése"), true);
  SnapToGridBtn = button("SnapToGridBtn", QStringLiteral("⌗"), QStringLiteral("Rácspontokra húzás"), true);
  // Set inside the constructor, before outside code can connect to the button, so no handler is
  // told of this first change.
  SnapToGridBtn->setChecked(true);
  ReDrawBtn = button("ReDrawBtn", QStringLiteral("⟳"), QStringLiteral("A térkép újrarajzolása"));
  InspectorOnBtn = button("InspectorOnBtn", QStringLiteral("☰"),
                          QStringLiteral("Tulajdonság szerkesztő ablak látható"), true);
  // Starts up, with the matching glyph 0. The glyph does not follow the button by itself; whoever
  // handles the toggle has to set the other text.
  SelectOption =
      button("SelectOption", SelectOptionGlyphs[0],
             QStringLiteral("Kiválasztás csak ha teljesen befoglalja a kijelölés az objektumot, vagy "
                            "ha csak érinti a kijelölés az objektumot."),
             true);
  InfoViewBtn = button("InfoViewBtn", QStringLiteral("i"), QStringLiteral("Információk megjelenítése"), true);
  InfoViewBtn2 =
      button("InfoViewBtn2", QStringLiteral("i₁"), QStringLiteral("Információk megjelenítése"), true);
  VarFormBtn =
      button("VarFormBtn", QStringLiteral("V"), QStringLiteral("A kiválasztott objektumhoz tartozó változó"));
  InfoWhereBtn =
      button("InfoWhereBtn", QStringLiteral("V?"), QStringLiteral("Változók keresése a térkép objektumokon"));
  addSeparator();
  // The rows fix the indexes in AlignButtons: SBAlignLeft is 0, SBAlignToGrid 6, SBMakeSameWidth 9
  // and SBRemovVertSpace 19. Code that goes by index depends on this order.
  static const struct {
    const char *name, *text, *hint;
  } align[] = {{"SBAlignLeft", "⇤", "Bal szélek egymáshoz igazítása"},
               {"SBAlignRight", "⇥", "Jobb szélek egymáshoz igazítása"},
               {"SBAlignTop", "⤒", "Felső szélekhez igazítás"},
               {"SBAlignBottom", "⤓", "Alsó szélekhez igazítás"},
               {"SBAlignHorzCenters", "↔", "Iagazítás vízszintesen középre"},
               {"SBAlignVertCenters", "↕", ""},
               {"SBAlignToGrid", "⌗", "Iagazítás rácspontra"},
               {"SBCenterHorizontally", "⇹", "Igazítás vízszintesen középre"},
               {"SBCenterVertically", "⇳", "Igazítás függőlegesen középre"},
               {"SBMakeSameWidth", "W", "Nyújtás egyforma szélességre"},
               {"SBMakeSameHeight", "H", "Nyújtás egyforma magasságra"},
               {"SBMakeSameSize", "WH", "Nyújtás egyforma méretűre"},
               {"SBSpaceEqualHor", "|=|", "Egyforma helyköz vízszintesen"},
               {"SBSpaceEqualVert", "═", "Egyforma helyköz függőlegesen"},
               {"SBIncHorzSpace", "|+|", "Vízszintes helyköz növelése"},
               {"SBDecHorzSpace", "|-|", "Vízszintes helyköz csökkentése"},
               {"SBRemovHorzSpace", "||", "Vízszintes egymáshoz illesztés"},
               {"SBIncVertSpace", "+═", "Függőleges helyköz növelése"},
               {"SBDecVertSpace", "-═", "Függőleges helyköz csökkentése"},
               {"SBRemovVertSpace", "=", "Függőleges egymáshoz illesztés"}};
  // Created without the checkable argument, so these act as plain push buttons and hold no state.
  for (const auto &a : align)
    AlignButtons.append(button(a.name, QString::fromUtf8(a.text), QString::fromUtf8(a.hint)));
  addSeparator();
  DesignStopBtn = button("DesignStopBtn", QStringLiteral("⏹"), QString());
}

QToolButton *TDesignPanel::Button(const QString &name) const {
  // Looks only at the panel's direct children, which is enough because the lambda in the
  // constructor gives every button the panel as its parent. The name must match exactly, including
  // case.
  return findChild<QToolButton *>(name, Qt::FindDirectChildrenOnly);
}

} // namespace tarvindo
