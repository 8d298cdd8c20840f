// A test CA made with the openssl command in a temporary folder, with a certificate it signs for
// 127.0.0.1 ("good") and one for another host name ("other"), for the peers that speak TLS.
#pragma once

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvindo::test {

struct TTestCa {
  TTestCa() {
    ready = Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Teszt CA"}) &&
            Certificate("good", "IP:127.0.0.1") && Certificate("other", "DNS:masik.example");
  }
  bool Openssl(const QStringList &arguments) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
      qWarning() << "openssl" << arguments << p.readAllStandardError();
      return false;
    }
    return true;
  }
  // 'name'.key and 'name'.pem, signed by the CA for the subject alternative name 'altName'.
  bool Certificate(const QString &name, const QString &altName) {
    QFile ext(dir.filePath(name + QStringLiteral(".ext")));
    if (!ext.open(QIODevice::WriteOnly))
      return false;
    ext.write("subjectAltName=" + altName.toLatin1() + "\n");
    ext.close();
    return Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name}) &&
           Openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"});
  }
  QString CaFile() const { return dir.filePath(QStringLiteral("ca.pem")); }

  QTemporaryDir dir;
  bool ready = false;
};

} // namespace tarvindo::test
