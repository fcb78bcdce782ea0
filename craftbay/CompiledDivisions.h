#pragma once
// The syllable divisions one compiled book holds, for what keeps them past the book's texts (the
// recycle bin keeps a deleted book's).
#include "platform/base/base.h"

#include <utility>
#include <vector>

namespace craftbay {

// The divisions the compiled syllable texts of one book hold (projectFolder: the project's folder
// name, CAbstractTextCreator::GetProjectFolder; title: the book's), as (plain, divided) in lower
// case, the texts written last coming last; with `chapter` (its id) that chapter's text alone.
// Read quietly; nothing for a book never compiled.
std::vector<std::pair<CString, CString>> CompiledDivisionsOfBook(const CString& textsBase, const CString& templatesBase,
                                                                 const CString& projectFolder, const CString& title,
                                                                 const GUID* chapter = nullptr);

} // namespace craftbay
