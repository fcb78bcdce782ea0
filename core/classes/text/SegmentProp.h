#pragma once
// One syllable segmentation of a chapter: the level it is chosen by, its counts and the folder
// that holds its reading-text files.
#include "platform/base/base.h"

class CBoxtreeFrame;

class CSegmentProp : public CObject {
    DECLARE_SERIAL(CSegmentProp)
public:
    CSegmentProp() = default;
    CSegmentProp(const CSegmentProp& other);
    CSegmentProp& operator=(const CSegmentProp& other);
    ~CSegmentProp() override;

    // Five int32, then the folder.
    void Serialize(CArchive& ar) override;
    // Frame "SegmentProp"; the label is in neither form.
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);

    // Level key compared for equality (the editor writes 100 for whole words, 80 for syllables).
    int m_Schwierigkeit = 0;
    int m_nSegmente = 0;
    int m_nDiffSegmente = 0;
    int m_nWords = 0;
    int m_DiffrentWords = 0;
    // Folder below the book's CD folder.
    CString m_Subdir;
    // Shown by the editor ("Silbenweise"); copied, never stored.
    CString m_Name;
};
