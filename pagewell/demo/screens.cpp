// Shows the reading-text control on screen with a German text and saves what the screen shows:
// the cursor, the contrast hint, the end-of-chapter hint and the review marks.
//   xvfb-run -s "-screen 0 800x900x24" pagewell_screens <folder>
#include "core/classes/recording/WaveTag.h"
#include "pagewell/PagewellCtrl2.h"
#include "pagewell/demo/DemoScreens.h"
#include "pagewell/tests/SampleText.h"

#include "boxtree/BoxtreeFrame.h"

#include <QApplication>

#include <cstring>
#include <string>

namespace {

// Crude syllable-like segments for the picture: a cut after a vowel followed by a consonant
// when a vowel follows later.
CString Segmented(const CString& word)
{
    auto vowel = [](char c) { return c != 0 && std::strchr("aeiouyAEIOUY\xe4\xf6\xfc\xc4\xd6\xdc", c) != nullptr; };
    CString out;
    const int n = word.GetLength();
    for (int i = 0; i < n; ++i) {
        out += word[i];
        bool vowelLater = false;
        for (int k = i + 2; k < n; ++k)
            vowelLater = vowelLater || vowel(word[k]);
        if (vowel(word[i]) && i + 1 < n && !vowel(word[i + 1]) && vowelLater)
            out += '|';
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : ".";

    CLesenbase plain;
    pagewell_sample::FillGermanText(plain, pagewell_sample::kGermanText);
    for (UINT i = 0; i < plain.m_nWort; ++i) {
        const CString punctuation = plain.m_pWort[i].m_Satzzeichen;
        plain.m_pWort[i].GetFromString(CStringEx(Segmented(plain.m_pWort[i].GetLetters())));
        plain.m_pWort[i].m_Satzzeichen = punctuation;
    }
    CBoxtreeFrame frame;
    plain.SetToFrame(frame);

    CWnd window;
    window.CreateEx(0, nullptr, "Lesefenster", WS_POPUP | WS_VISIBLE, CRect(0, 0, 529, 756), nullptr, 0);
    CPagewellCtrl2 ctrl;
    ctrl.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 529, 756), &window, 6025);
    CFont font;
    font.CreatePointFont(200, "Arial");
    ctrl.SetFont(&font, FALSE);

    CTextProp props;
    props.bShowSatzzeichen = 1;
    props.nHintergrundfarbeLesefenster = RGB(255, 253, 235);
    props.nTextFarbeLesefenster = RGB(20, 20, 60);
    props.nHintergrundfarbe[0] = RGB(255, 220, 120);
    props.nHintergrundfarbe[1] = RGB(120, 200, 255);
    props.nHintergrundfarbe[2] = RGB(255, 150, 60);
    props.nTextdarstellung = 1;
    props.bKontrast = 60;
    ctrl.m_TextProp.nHintergrundfarbeLesefenster = props.nHintergrundfarbeLesefenster;
    ctrl.GetFromFrame(frame, &props);
    ctrl.SetTextProp(props);
    ctrl.SetLeseCursor(23, 1, 1);
    SaveShot(window, folder + "/pagewell-cursor.png");

    ctrl.ShowHinweisText(1, TRUE);
    SaveShot(window, folder + "/pagewell-contrast-hint.png");
    int low = 0; // a word in the lower third: the hint moves up
    while (low + 1 < ctrl.m_nWortPrint && ctrl.m_pWortPrint[low].m_ptPos.y < 756 * 2 / 3)
        ++low;
    ctrl.SetLeseCursor(low, 0, 1);
    SaveShot(window, folder + "/pagewell-contrast-hint-cursor-low.png");
    ctrl.ShowHinweisText(2, TRUE);
    SaveShot(window, folder + "/pagewell-end-hint.png");

    // The review display: segment marks for read, wrong, corrected and too early segments.
    ctrl.ShowHinweisText(0, FALSE);
    CTextProp review = props;
    review.bExtraData = 2;
    review.bKontrast = 100;
    ctrl.GetFromFrame(frame, &review);
    ctrl.SetTextProp(review);
    for (UINT w = 0; w < 40; ++w) {
        CWaveTag tag;
        tag.m_nWord = w;
        tag.m_nSegment = 0;
        tag.SetFlagWrongMark(w % 5 == 1 || w % 5 == 2);
        tag.SetDelay(w % 5 == 3 ? 100 : 900);
        ctrl.SetPhonemDrawFlags(&tag, 1, 1, 1, w % 5 == 2);
    }
    ctrl.SetLeseCursor(12, 0, 1);
    SaveShot(window, folder + "/pagewell-review-marks.png");

    ctrl.DestroyWindow();
    window.DestroyWindow();
    return 0;
}
