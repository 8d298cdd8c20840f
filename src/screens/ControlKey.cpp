#include "ControlKey.h"

namespace tarvindo {

namespace {

QString PrefixOf(const QString &controlType, int displayContent, int controlType2) {
  switch (controlType.isEmpty() ? u'\0' : controlType.at(0).unicode()) {
  case u'1':
    return controlType2 == 2 ? QStringLiteral("PageControl") : QStringLiteral("Cimke");
  case u'2':
    switch (displayContent) {
    case 101:
      return QStringLiteral("Cso");
    case 102:
    case 105:
      return QStringLiteral("Iv");
    case 103:
      return QStringLiteral("LED");
    default:
      return QStringLiteral("Alakzat");
    }
  case u'3':
    return QStringLiteral("Button");
  case u'4':
    return QStringLiteral("Value");
  case u'5':
    return QStringLiteral("BarGraph");
  case u'6':
    return QStringLiteral("Image");
  case u'7':
    return QStringLiteral("Gauge");
  case u'8':
    return QStringLiteral("Grafikon");
  default:
    return QString();
  }
}

std::optional<int> OptionalInt(const QVariant &v) {
  if (v.isNull())
    return std::nullopt;
  return NormalizeValue(TFieldType::Integer, v).toInt();
}

int IntOf(const QVariant &v) {
  return v.isNull() ? 0 : NormalizeValue(TFieldType::Integer, v).toInt();
}

QVariant ValueOf(TDataSet &d, const char *field) {
  const TField *f = d.FindField(field);
  return f ? f->AsVariant() : QVariant();
}

} // namespace

QString ControlName(const QString &controlType, int displayContent, int mapId, int id, int controlType2) {
  const QString prefix = PrefixOf(controlType, displayContent, controlType2);
  if (prefix.isEmpty())
    return QStringLiteral("Control error! Type:") + controlType;
  return prefix + QLatin1Char('_') + QString::number(mapId) + QLatin1Char('_') + QString::number(id);
}

QString ControlName(TDataSet &ControlsT) {
  return ControlName(ValueOf(ControlsT, "ControlType").toString(),
                     IntOf(ValueOf(ControlsT, "DisplayContent")), IntOf(ValueOf(ControlsT, "MapID")),
                     IntOf(ValueOf(ControlsT, "ID")), IntOf(ValueOf(ControlsT, "ControlType2")));
}

TControlKey ControlKeyOf(TDataSet &ControlsT) {
  TControlKey k;
  k.ID = IntOf(ValueOf(ControlsT, "ID"));
  k.MapID = IntOf(ValueOf(ControlsT, "MapID"));
  k.ControlType = ValueOf(ControlsT, "ControlType").toString();
  k.DisplayContent = IntOf(ValueOf(ControlsT, "DisplayContent"));
  k.ControlType2 = IntOf(ValueOf(ControlsT, "ControlType2"));
  k.ParentID = OptionalInt(ValueOf(ControlsT, "ParentID"));
  k.ParentPageIndex = OptionalInt(ValueOf(ControlsT, "ParentPageIndex"));
  k.Name = ControlName(k.ControlType, k.DisplayContent, k.MapID, k.ID, k.ControlType2);
  return k;
}

TControlKey ControlKeyOf(const TTableDef &def, const TRecord &record) {
  auto value = [&](const char *field) {
    const int i = def.IndexOf(QString::fromLatin1(field));
    return i >= 0 && i < record.size() ? record[i] : QVariant();
  };
  TControlKey k;
  k.ID = IntOf(value("ID"));
  k.MapID = IntOf(value("MapID"));
  k.ControlType = value("ControlType").toString();
  k.DisplayContent = IntOf(value("DisplayContent"));
  k.ControlType2 = IntOf(value("ControlType2"));
  k.ParentID = OptionalInt(value("ParentID"));
  k.ParentPageIndex = OptionalInt(value("ParentPageIndex"));
  k.Name = ControlName(k.ControlType, k.DisplayContent, k.MapID, k.ID, k.ControlType2);
  return k;
}

} // namespace tarvindo
