// The window of a popup map, as the lookups and the refresh see it: its page container and the id
// of the map it shows.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tarvindo {

class TRaScrollBox;

class TPopupMapForm : public QWidget {
  Q_OBJECT

 public:
  explicit TPopupMapForm(QWidget *parent = nullptr);
  ~TPopupMapForm() override;

  // The page container named "Box", filling the window.
  TRaScrollBox *Box;
  // The id of the map shown.
  int Tag = 0;
};

// The open popup windows in the order they were opened (PopupMapList); a closed window drops out
// of the pointers by itself.
using TPopupMapList = QList<QPointer<TPopupMapForm>>;

} // namespace tarvindo
