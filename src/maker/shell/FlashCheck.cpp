/*
 * Checks whether a Flash control object can be constructed. When it cannot, it shows a message and
 * opens the player download page on the vendor site.
 */
#include "FlashCheck.h"

#include "Share.h"
#include "ShareWidgets.h"
#include "ShockwaveFlashObjects_TLB.h"

#include <exception>
#include <memory>

namespace maker {

bool FlashPlayerAvailable()
{
    try {
        // std::make_unique either returns a live object or throws. So false comes only from a
        // std::exception thrown during construction; other exception types leave this function.
        auto probe = std::make_unique<TShockwaveFlash>(nullptr);
        return probe != nullptr;
    } catch (const std::exception &) {
        return false;
    }
}

void ReportMissingFlashPlayer()
{
    Share::ShowMsg(1, QStringLiteral("Excuse me: Please download the latest version of Flash player at "
                                     "Macromedia`s office web site ") +
                          FlashVendorAddress + QStringLiteral("!"));
    Share::ShellOpen(nullptr, FlashVendorAddress + QStringLiteral("/shockwave/download/download.cgi"
                                                                  "?P1_Prod_Version=ShockwaveFlash&P5_Language=English"));
}

} // namespace maker
