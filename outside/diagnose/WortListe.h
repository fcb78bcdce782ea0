#pragma once
// A word list: its words and what the views show of it (description, instruction, title).
// Kept in ".wrdlst" files, in homework frames ("Wortlisten") and in the profile's recycle bin
// (archive form). The forms are described in FORMATS.md.
#include "core/classes/values/AbstractFileSerialization.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"

#include <vector>

class CBoxtreeFrame;
class CWnd;

// One word of a list.
class CWortObj {
public:
    CWortObj() = default;
    explicit CWortObj(const CString& word) : m_strWort(word) {}
    const CString& GetWort() const { return m_strWort; }
    void SetWort(const CString& word) { m_strWort = word; }
    bool operator==(const CWortObj&) const = default;

private:
    CString m_strWort;
};

class CWortListeDlg : public CObject, public CAbstractFileSerialization {
    DECLARE_SERIAL(CWortListeDlg)
public:
    CWortListeDlg();
    // The parent and the two ints are kept for the editor: the parent owns its window, the
    // first int is the list kind a new list gets, the second the Swiss switch.
    CWortListeDlg(CWnd* pParent, const char* text, int kind, int swiss);
    CWortListeDlg(const CWortListeDlg& other);
    ~CWortListeDlg() override;
    CWortListeDlg& operator=(const CWortListeDlg& other);
    bool operator==(const CWortListeDlg& other) const;

    void Serialize(CArchive& ar) override;
    // 0 and nothing changed for a frame this library did not write.
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame) const;

    // The editor: 1 OK (the words taken over), 2 cancel. A protected list is shown read-only
    // and always answers 2.
    INT_PTR DoModal(int mode = 0);

    int GetWortAnzahl() const { return static_cast<int>(m_Woerter.size()); }
    void AddWort(const CString& word) { m_Woerter.emplace_back(word); }

    static const char* VersionText() { return "Wortliste V1.0"; }
    static const char* FrameType() { return "Wortliste"; }
    // Bounds of what readers accept.
    static constexpr int kMaxWords = 100000;

    std::vector<CWortObj> m_Woerter;
    CString m_strBeschreibung; // description
    CString m_strAnweisung;    // instruction text
    int m_bGeschuetzt = 0;     // protected: one of the maker's own lists
    int m_bSchweiz = 0;        // Swiss German: "ss" for sharp s
    CString m_strTitel;        // caption of the editor
    CString m_strPfad;         // file path (not stored)
    // Words whose save was refused (not stored): the editor shown again with them counts them as
    // typed, so that its cancel asks before they go.
    bool m_bUnsaved = false;
    CString m_strText;         // the text the profile's list entry copies
    int m_nKind = 0;
    int m_bFlag = 1;

private:
    CWnd* m_pParent = nullptr;
};
