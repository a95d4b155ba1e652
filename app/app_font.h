#pragma once
// The window's Japanese font: "ＭＳ Ｐゴシック" where it is installed, else a
// CJK font Debian ships (Noto Sans CJK JP from fonts-noto-cjk, or IPA Gothic).
#include <QFont>

namespace stf {

QFont JapaneseFont(int pixelSize);

}  // namespace stf
