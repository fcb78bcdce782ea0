#pragma once
// The demos' reading texts: (word, punctuation) pairs with syllables marked "|", written as a
// reading-text file with 350 ms per syllable and 700 ms per word.
#include "core/classes/text/Lesenbase.h"
#include "platform/base/String.h"

#include <cstddef>
#include <string>

template <std::size_t N>
bool WriteDemoText(const std::string& path, const char* const (&words)[N][2])
{
    CLesenbase text;
    CString plain;
    for (const auto& word : words)
        plain += pellix::FromUtf8(word[0]) + " ";
    text.SetText(plain);
    text.m_TextID.CoCreateGuid();
    for (UINT i = 0; i < text.m_nWort && i < N; ++i) {
        CWort& word = text.m_pWort[i];
        word.m_Satzzeichen = words[i][1];
        word.m_TimeOut = 700;
        for (UINT k = 0; k < word.m_nPhoneme; ++k)
            word.m_pPhonem[k].m_nTimeOut = 350;
    }
    return text.Save(path.c_str()) == 0;
}
