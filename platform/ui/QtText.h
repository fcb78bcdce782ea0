#pragma once
// Windows-1252 text to and from Qt strings, for code that hands the program's text to Qt itself.
#include "platform/base/String.h"

#include <QString>

namespace pellix::ui {

QString ToQt(const char* cp1252);
QString ToQt(const CString& s);
CString FromQt(const QString& s);

} // namespace pellix::ui
