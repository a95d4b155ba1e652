#pragma once
// The output file's name: the name proposed in the save dialog, the folder
// it opens in before any file was saved, and the ".csv" the chosen name
// must end in.
#include <QString>

namespace stf {

// "宿泊施設一覧.csv", or "宿泊施設一覧_<prefecture>.csv" when detail areas of a
// chosen prefecture are collected.
QString ProposedFileName(bool detailMode, int prefectureIndex, const QString& prefectureName);

// The user's documents folder, or the home folder where there is none.
QString DefaultOutputFolder();

// `path` unchanged when its file name's extension (from the last ".") is
// ".csv" in any letter case; otherwise `path` + ".csv".
QString WithCsvExtension(const QString& path);

}  // namespace stf
