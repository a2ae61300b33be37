/*
 * Routes the pages' font choice through a replaceable function held in a static. While one is
 * installed, it answers instead of QFontDialog; Cancel gives an empty optional.
 */
#include "FontChoice.h"

#include <QFontDialog>

namespace maker::designer {

namespace {

FontDialogInterceptor &interceptor()
{
    static FontDialogInterceptor current;
    return current;
}

} // namespace

std::optional<QFont> chooseFont(QWidget *owner, const QFont &initial)
{
    if (interceptor())
        return interceptor()(initial);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner);
    if (!ok)
        return std::nullopt;
    return chosen;
}

FontDialogInterceptor setFontDialogInterceptor(FontDialogInterceptor next)
{
    // The old interceptor is moved out before the new one is stored, so the caller can put it
    // back.
    FontDialogInterceptor previous = std::move(interceptor());
    interceptor() = std::move(next);
    return previous;
}

} // namespace maker::designer
