// The files the PDF printer writes: a free name for each document, so that no printout
// replaces another, except a file the user agreed to replace in the print dialog.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <set>

#include "platform/print/print_internal.h"

namespace {

std::set<std::string>& Replaceable() {
  static std::set<std::string> names;
  return names;
}

QString Numbered(const QFileInfo& info, int n) {
  QString name = info.completeBaseName() + QLatin1Char('-') + QString::number(n);
  if (!info.suffix().isEmpty()) name += QLatin1Char('.') + info.suffix();
  return info.dir().filePath(name);
}

}  // namespace

std::string kp::PrintPdfDefaultPath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
  return QDir(dir).filePath("kestrov-print.pdf").toStdString();
}

std::string kp::PrintPdfFreeName(const std::string& name) {
  QString path = QString::fromStdString(name);
  QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return name;
  for (int n = 2; n < 100000; ++n) {
    QString candidate = Numbered(info, n);
    QFileInfo c(candidate);
    if (!c.exists() && !c.isSymLink()) return candidate.toStdString();
  }
  return name;
}

void kp::PrintAllowReplace(const std::string& name) { Replaceable().insert(name); }

bool kp::PrintTakeReplace(const std::string& name) { return Replaceable().erase(name) > 0; }
