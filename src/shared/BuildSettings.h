// Build-time settings: who makes the program and where to reach them. They
// appear in the header comment of every new project and are what the General
// page falls back to for the saver's web address and copyright line.
#pragma once

#include <QString>

namespace build {

inline const QString ProductName = QStringLiteral("Quorvex Glimmora");
inline const QString ProductVersion = QStringLiteral("v1.00");
inline const QString Producer = QStringLiteral("Quorvex");
inline const QString HomePage = QStringLiteral("https://glimmora.example.org");
inline const QString HomeMail = QStringLiteral("support@glimmora.example.org");
// The maker's web address that "WebSite" and "Copyright" default to.
inline const QString MakerWebAddress = HomePage;

} // namespace build
