#pragma once
// A German reading text for the geometry tests and the benchmark, and a reader that turns it
// into a reading text: words split at blanks, marks and quotes after a word become its
// punctuation, quotes in front of a word go to the punctuation of the word before.
#include "core/classes/text/Lesenbase.h"

#include <string>
#include <vector>

namespace pagewell_sample {

inline const char* const kGermanText =
    "Am Rand des kleinen Dorfes stand eine alte Mühle. Ihr großes Rad drehte sich schon lange nicht mehr, "
    "denn der Bach, der es früher angetrieben hatte, war im Sommer fast ausgetrocknet. Jeden Morgen lief "
    "Lena mit ihrem Hund Bruno an der Mühle vorbei zur Schule. \"Warum bleibt das Rad stehen?\", fragte sie "
    "ihren Großvater eines Abends. Der alte Mann lächelte und erzählte ihr von den Jahren, in denen das Mehl "
    "für das ganze Tal hier gemahlen wurde. Die Bauern kamen mit ihren Wagen, die Kinder spielten am Ufer, "
    "und der Müller sang bei der Arbeit so laut, dass man ihn bis zur Kirche hörte. Lena hörte aufmerksam zu. "
    "Am nächsten Tag nahm sie einen Eimer, eine Schaufel und viel Mut mit. Zusammen mit ihren Freunden räumte "
    "sie Steine und Äste aus dem Bachbett. Es war schwere Arbeit, aber niemand wollte aufhören. Als endlich "
    "der erste Regen fiel, füllte sich der Bach wieder, und das Wasser schoss mit voller Kraft gegen das Rad. "
    "Langsam, ganz langsam begann es sich zu drehen. 'Es geht!', rief Bruno bellend, oder jedenfalls klang es "
    "so. Der Großvater stand am Fenster und wischte sich eine Träne aus dem Gesicht.";

// Splits the UTF-8 text into words with their punctuation (Windows-1252 letters).
inline void FillGermanText(CLesenbase& text, const char* utf8, int repeat = 1)
{
    const std::string marks = ".,;:!?\"'";
    std::vector<std::string> letters, punctuation;
    const std::string all = pellix::FromUtf8(utf8).GetString();
    for (int r = 0; r < repeat; ++r) {
        size_t pos = 0;
        while (pos < all.size()) {
            const size_t end = std::min(all.find(' ', pos), all.size());
            std::string token = all.substr(pos, end - pos);
            pos = end + 1;
            size_t first = 0;
            while (first < token.size() && marks.find(token[first]) != std::string::npos)
                ++first;
            if (first > 0 && !punctuation.empty())
                punctuation.back() += token.substr(0, first);
            size_t last = token.size();
            while (last > first && marks.find(token[last - 1]) != std::string::npos)
                --last;
            if (last == first)
                continue;
            letters.push_back(token.substr(first, last - first));
            punctuation.push_back(token.substr(last) + " ");
        }
    }
    CString plain;
    for (const std::string& word : letters)
        plain += (word + " ").c_str();
    text.SetText(plain);
    for (UINT i = 0; i < text.m_nWort && i < punctuation.size(); ++i)
        text.m_pWort[i].m_Satzzeichen = punctuation[i].c_str();
}

} // namespace pagewell_sample
