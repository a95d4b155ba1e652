#include "app/app_font.h"

#include <QStringList>

namespace stf {

QFont JapaneseFont(int pixelSize) {
  QFont font;
  // Qt draws with the first family of the list that is installed.
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("Noto Sans CJK JP"),
                    QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace stf
