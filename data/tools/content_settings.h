#pragma once
// The default settings a fresh installation offers in its configuration folder ("Vorlagen"):
// one reading-settings file (".prp") per reading type and one exercise-settings file (".dgs")
// per word-list exercise that has an instruction page. Written with the program's own classes,
// so the bytes are exactly what the program reads.
#include <string>

namespace content {

// Writes every settings file into folder (a Windows-1252 path); false with a message on stderr.
bool WriteSettings(const std::string& folderCp1252);

} // namespace content
