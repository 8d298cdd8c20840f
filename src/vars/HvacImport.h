// The HVAC point list import: a text file of an HVAC controller's Modbus points becomes a serial
// Modbus RTU PLC with one signed word variable per point.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvindo {

class TDm;

// Imports the lines of a point list file: line 1 names the serial port ("COM" and the 5 characters
// after it), line 2 the slave address in "IO(...)", points from line 4 on as "address, name, rest"
// with an optional " x<divisor>" in the rest. Without a port or an address nothing is created and
// nothing said. Each point line that cannot be imported goes to 'errorInfo' as the line followed
// by " nem a szükséges formátum.". The number of variables added; -1 when no PLC was created.
int ImportHvacPoints(TDm &dm, const QStringList &lines,
                     const std::function<void(const QString &)> &errorInfo);

} // namespace tarvindo
