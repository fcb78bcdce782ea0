#pragma once
// Where a quotation's opening mark goes when words are laid out: the reading text keeps it in the
// punctuation behind the word before it, but it belongs to the word it opens, so a line never
// ends with it while its words start the next one. Every layout of painted words (the screen,
// the print station) runs this rule before it breaks lines.
#include "pagewell/WortPrint.h"

namespace pagewell {

// An opening double quote or apostrophe at the end of a word's punctuation moves, with what
// follows it, in front of the next word (its leading text); a closing one stays. Double quotes
// and apostrophes are counted separately; a closing double quote starts the apostrophe count
// afresh.
void MoveOpeningQuotes(CWortPrint* words, int count);

} // namespace pagewell
