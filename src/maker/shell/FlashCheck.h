// Start-up check that a Flash player control can be made. Ours is built in,
// so the check passes wherever the program runs; the message path stays for
// a build whose player cannot be created.
#pragma once

#include <QString>

namespace maker {

// Creates a Flash control without a parent and frees it at once.
bool FlashPlayerAvailable();
// Tells the author where to get a player and opens the download page.
void ReportMissingFlashPlayer();

inline const QString FlashVendorAddress = QStringLiteral("https://www.adobe.com");

} // namespace maker
