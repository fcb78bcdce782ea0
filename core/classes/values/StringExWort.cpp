// CStringEx's assignment from a word, kept apart so the string class does not depend on words.
#include "core/classes/values/StringEx.h"

#include "core/classes/text/Wort.h"

CStringEx& CStringEx::operator=(const CWort& word)
{
    CString::operator=(word.GetWortText(0, static_cast<UINT>(-1)));
    return *this;
}
