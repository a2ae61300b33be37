// The HTML subset text fields take: what text it stands for.
#pragma once

#include <QString>

namespace flash {

// The plain text of a field's HTML: tags dropped, <br> and line ends in the
// source become paragraph marks ('\r'), every closed paragraph but the last
// ends in one, entities are decoded. With condenseWhite, runs of white space
// (line ends included) read as one space and only tags break lines.
QString plainOfHtml(const QString &html, bool condenseWhite);

} // namespace flash
