/*
 * Builds the save dialog's proposed name and starting folder, and makes sure a chosen path ends in
 * ".csv".
 */
#include "app/csv_file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/messages.h"

namespace stf {

QString ProposedFileName(bool detailMode, int prefectureIndex, const QString& prefectureName) {
  QString name = msg::ProposedFileStem;
  // Index 0 and below add no name, even in detail mode.
  if (detailMode && prefectureIndex >= 1) name += QStringLiteral("_") + prefectureName;
  return name + QStringLiteral(".csv");
}

QString DefaultOutputFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString WithCsvExtension(const QString& path) {
  const QString fileName = QFileInfo(path).fileName();
  // Only the file name is searched, so a dot in a folder does not count: "/a.b/list" gains ".csv",
  // while "x.CSV" stays.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : fileName.mid(dot);
  if (extension.compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0) return path;
  return path + QStringLiteral(".csv");
}

}  // namespace stf
