#pragma once
// servane's words for the user: written here in German and shown in the interface's language
// through the program's translation tables (data/<language>.csv). Call on the interface thread.
#include <QString>

#include <string>

namespace servane {

// In Windows-1252, as the program's buffers carry texts.
std::string Text(const char* germanUtf8);
QString QText(const char* germanUtf8);
// With "%1" replaced by a name (a profile's file name), which is never translated.
std::string TextWithName(const char* germanUtf8, const std::string& nameUtf8);

} // namespace servane
