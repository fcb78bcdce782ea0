#pragma once
// The demos' reading texts: (word, punctuation) pairs with syllables marked "|", written as a
// reading-text file with 350 ms per syllable and 700 ms per word, and the reading settings the
// demos start from.
#include "core/classes/text/Lesenbase.h"
#include "core/classes/text/TextProp.h"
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

// Keys (no timer) and time marks only, as the main program reads; segment steps with their
// punctuation, warm colours, four contrast steps and 350 ms per segment.
inline CTextProp DemoReadingProps()
{
    CTextProp props;
    props.nRecogniserMode = 0x200;
    props.bEnableKeyBoard = 1;
    props.bEnableTimer = 0;
    props.nJumpMode = 1;
    props.bShowSatzzeichen = 1;
    props.m_bUseSecondLoopForPresegments = 0;
    props.nHintergrundfarbeLesefenster = RGB(255, 253, 235);
    props.nHintergrundfarbe[0] = RGB(255, 214, 110);
    props.nHintergrundfarbe[1] = RGB(255, 190, 80);
    props.nHintergrundfarbe[2] = RGB(255, 160, 60);
    for (const char* entry : {"100 %", "80 %", "60 %", "40 %"})
        props.m_KontrastListe.AddTail(entry);
    props.m_nPhonemTimeoutBasis = 350;
    return props;
}
