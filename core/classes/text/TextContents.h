#pragma once
// One chapter of a book: a reading text with its description, its plain text and the list of
// its syllable segmentations (one reading-text file per segmentation).
#include "core/classes/values/AbstractFileSerialization.h"
#include "core/classes/values/Guid.h"
#include "core/classes/text/SegmentProp.h"
#include "platform/base/base.h"

#include <memory>

class CBoxtreeFrame;

class CTextContents : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CTextContents)
public:
    CTextContents();
    CTextContents(const CTextContents& other);
    // Every field, the segmentations deep; the file error state stays.
    CTextContents& operator=(const CTextContents& other);
    ~CTextContents() override;

    // Replaces the segmentations by n default ones (none for n <= 0).
    void AllocateSegmentProps(int n);
    // The first segmentation's word count; without segmentations the number of words of the
    // plain text.
    int GetNWords();

    // The chapter record of the book file.
    void Serialize(CArchive& ar) override;
    // Frame "TextContents".
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);

    // Set by the editor when the text changed and must be compiled again; not stored.
    int m_bModified = 0;
    int m_nDiffrentWords = 0;
    CString m_Text;
    // Key of the chapter's questions and statistics.
    CGUID m_IDText;
    CString m_Beschreibung;
    CString m_Titel;
    // Name of the reading-text file inside each segmentation folder.
    CString m_Dateiname;
    int m_nSegmentierungen = 0;
    // m_nSegmentierungen segmentations; null when there are none.
    std::unique_ptr<CSegmentProp[]> listSeg;
};
