// The font dialog of the property pages behind one seam, so that headless
// tests can answer it (as FileDialogs.h does for file dialogs).
#pragma once

#include <QFont>

#include <functional>
#include <optional>

class QWidget;

namespace maker::designer {

// The chosen font, or nothing for Cancel.
using FontDialogInterceptor = std::function<std::optional<QFont>(const QFont &initial)>;

std::optional<QFont> chooseFont(QWidget *owner, const QFont &initial);

// Installs an interceptor (an empty function restores the real dialog);
// returns the previous one.
FontDialogInterceptor setFontDialogInterceptor(FontDialogInterceptor interceptor);

} // namespace maker::designer
