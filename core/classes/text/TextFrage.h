#pragma once
// One comprehension question: its text, its answers in order and the right answer.
#include "core/classes/values/Guid.h"
#include "platform/base/base.h"

class CBoxtreeFrame;

namespace pellix::core::books {
// Reads a question map's entries; it alone looks at the freshly-loaded marks.
template <class V>
void SerializeOwned(CMapStringToOb& map, CArchive& ar);
} // namespace pellix::core::books

class CTextFrage : public CObject {
    DECLARE_SERIAL(CTextFrage)
public:
    CTextFrage();
    CTextFrage(const CTextFrage& other);
    // All five members; the answers are emptied and refilled in order.
    CTextFrage& operator=(const CTextFrage& other);
    ~CTextFrage() override;

    // Object version, answers, right answer, question text, GUID.
    void Serialize(CArchive& ar) override;
    // Frame "TextFrage".
    int GetFromFrame(CBoxtreeFrame& frame);
    int SetToFrame(CBoxtreeFrame& frame);

    CGUID m_ID;
    // Equal, character for character, to one of the answers.
    CString m_strAntwortRichtig;
    CStringList antworten{10};
    // The question, shown before the answers.
    CString m_strTextVorher;
    // Stored and read, never interpreted.
    int m_nObjVersion = 0;

private:
    template <class V>
    friend void pellix::core::books::SerializeOwned(CMapStringToOb&, CArchive&);
    // Set when the object was just read from an archive and no map owns it yet: a record that
    // refers back to an object already taken is told apart by it.
    bool m_bFreshlyLoaded = false;
};
