#pragma once
// Reading a ".txt" file for a chapter. A file in valid UTF-8 that has bytes above 127 is taken
// as UTF-8 and converted to Windows-1252; any other file is read as Windows-1252. A UTF-8 file
// with a character Windows-1252 cannot hold is refused, naming the first such character.
#include "platform/base/String.h"

namespace craftbay {

enum class TextImportResult { Ok, CannotRead, NoWindows1252Form };

// The "U+2603" style name of a character, for messages about characters Windows-1252 lacks.
CString CharacterCode(char32_t cp);

// refused: the CharacterCode of the first character without a Windows-1252 form.
TextImportResult ReadChapterTextFile(const CString& path, CString& text, CString& refused);
// The same on bytes in memory.
TextImportResult ConvertChapterText(std::string_view bytes, CString& text, CString& refused);

} // namespace craftbay
