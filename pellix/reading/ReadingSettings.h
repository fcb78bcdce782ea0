#pragma once
// The reading pane's settings without a window: the entries of its combo boxes, which entry
// the current settings select, and what the selected entries store back into a CTextProp.
// Combo entries carry their value in their text ("80 %", "1.2 Sekunden"); values are read from
// the entry's leading number and entries are found by the formatted value.
//
// The pane copies its combos into this model, lets it decide, and copies the indexes back.
#include "core/classes/text/TextProp.h"
#include "pellix/ProfileLists.h"
#include "platform/base/String.h"

#include <vector>

namespace pellix::reading {

// One offered segmentation: the entry's string id and its difficulty (the entry's item data).
struct SegmentationOffer {
    UINT nStringId;
    UINT nDifficulty;
};

// The segmentations of the "<Segmentations>" data of texts.ini, in the list's order: a
// difficulty is offered when its decimal text occurs anywhere in the data ("81" only for the
// reading types 0 to 3).
std::vector<SegmentationOffer> SegmentationChoices(const CString& tagData, BYTE bType);

class CReadingSettings {
public:
    // Every fixed list filled with the template's entries; no segmentation yet.
    CReadingSettings();

    // Segmentation entries from texts.ini's tag data; texts from the string table.
    void SetSegmentations(const CString& tagData, BYTE bType);

    // The indexes that show the settings.
    void Load(const CTextProp& prop);
    // Writes the selected entries into prop; TRUE when timer or keyboard is on afterwards.
    // language: the content language (23 reads texts the Swiss way); lockSettings goes to the
    // reading window.
    BOOL Store(CTextProp& prop, int language, int lockSettings) const;

    // After a segmentation or delay change: the speed moves slower until the delay fits.
    void LimitSpeedToDelay();
    // After a speed change: the delay moves to the nearest longer-listed entry that fits (the
    // first when none does).
    void LimitDelayToSpeed();
    // Whether the chosen segmentation lets punctuation be shown (50 and above).
    bool PunctuationAllowed() const;

    // The four reading colours of one setting go to every setting of the list.
    static void SpreadColours(const CTextProp& from, CTextPropList& textProps);

    // Letters per segment of the chosen segmentation (leading number of its text; 0 for a name).
    int SegmentLetters() const;
    // Percent of the chosen speed entry; 0 for keyboard only.
    double SpeedPercent() const;
    // Seconds of the chosen delay entry; 0 when off or nothing chosen.
    double DelaySeconds() const;
    // Whether delay d fits a step at the given speed for the chosen segmentation.
    bool DelayFits(double seconds, double speedPercent) const;

    std::vector<CString> m_Segmentations;
    std::vector<UINT> m_SegmentationData;
    std::vector<CString> m_Speeds;
    std::vector<CString> m_TextContrasts;
    std::vector<CString> m_CursorContrasts;
    std::vector<CString> m_Delays;
    std::vector<CString> m_Punctuation;
    std::vector<CString> m_FocusFrames;

    int m_nSegmentation = -1;
    int m_nSpeed = -1;
    int m_nTextContrast = -1;
    int m_nCursorContrast = -1;
    int m_nDelay = -1;
    int m_nPunctuation = -1;
    int m_nFocusFrame = -1;
    BOOL m_bKeyboard = FALSE;
};

// The combo entries as the template lists them.
std::vector<CString> SpeedEntries();
std::vector<CString> TextContrastEntries();
std::vector<CString> CursorContrastEntries();
std::vector<CString> DelayEntries();
std::vector<CString> PunctuationEntries();
std::vector<CString> FocusFrameEntries();

} // namespace pellix::reading
