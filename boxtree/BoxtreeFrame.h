#pragma once
// The keyed container of the tagged tree: an ordered list of named items and nested frames,
// with a version, a name, a type name, a parent link and a checksum. Every data class writes
// itself into a frame and reads itself back by key.
//
// The frame owns its elements. Keys are compared byte for byte and need not be unique: the add
// operations append, and a lookup prefers the element right after the previous hit (the lookup
// cursor), so reading keys in the order they were written costs one comparison each.
#include "boxtree/BoxtreeObject.h"
#include "platform/base/base.h"

class CProgressCtrl;

class CBoxtreeFrame : public CObList {
    DECLARE_SERIAL(CBoxtreeFrame)
public:
    CBoxtreeFrame();
    // Deep copies (Copy).
    CBoxtreeFrame(const CBoxtreeFrame& src);
    CBoxtreeFrame& operator=(const CBoxtreeFrame& src);
    ~CBoxtreeFrame() override;

    // Record: element count, the elements with their class tags, stored checksum, version,
    // name, type name. Reading creates only the tree's own classes.
    void Serialize(CArchive& ar) override;
    void AssertValid() const override { CObList::AssertValid(); }
    void Dump(CDumpContext& dc) const override { CObList::Dump(dc); }

    // --- Values by key. AddData appends a new element named key; SetAt first removes the
    // first element named key, so the value moves to the tail. Both return the new position.
    POSITION AddData(const CBoxtreeFrame& value, const CString& key);
    POSITION AddData(const CBoxtreeListDouble& value, const CString& key);
    POSITION AddData(const CString& value, const CString& key);
    POSITION AddData(char value, const CString& key);
    POSITION AddData(unsigned char value, const CString& key);
    POSITION AddData(int value, const CString& key);
    POSITION AddData(unsigned int value, const CString& key);
    POSITION AddData(long value, const CString& key);
    POSITION AddData(unsigned long value, const CString& key);
    POSITION AddData(double value, const CString& key);
    POSITION AddData(CRuntimeClass* value, const CString& key);
    POSITION AddData(const void* data, DWORD len, const CString& key);
    POSITION AddData(const GUID& value, const CString& key);
    POSITION AddData(const SYSTEMTIME& value, const CString& key);
    POSITION AddData(const LOGFONTA& value, const CString& key);
    POSITION AddData(const COleDateTime& value, const CString& key);

    POSITION SetAt(const CBoxtreeFrame& value, const CString& key);
    POSITION SetAt(const CBoxtreeListDouble& value, const CString& key);
    POSITION SetAt(const CString& value, const CString& key);
    POSITION SetAt(char value, const CString& key);
    POSITION SetAt(unsigned char value, const CString& key);
    POSITION SetAt(int value, const CString& key);
    POSITION SetAt(unsigned int value, const CString& key);
    POSITION SetAt(long value, const CString& key);
    POSITION SetAt(unsigned long value, const CString& key);
    POSITION SetAt(double value, const CString& key);
    POSITION SetAt(CRuntimeClass* value, const CString& key);
    POSITION SetAt(const void* data, DWORD len, const CString& key);
    POSITION SetAt(const GUID& value, const CString& key);
    POSITION SetAt(const SYSTEMTIME& value, const CString& key);
    POSITION SetAt(const LOGFONTA& value, const CString& key);
    POSITION SetAt(const COleDateTime& value, const CString& key);

    // GetData returns 1 and fills out when the element named key has the expected class;
    // otherwise 0 with out unchanged.
    BOOL GetData(CBoxtreeFrame& out, const CString& key);
    BOOL GetData(CBoxtreeListDouble& out, const CString& key);
    BOOL GetData(CString& out, const CString& key);
    BOOL GetData(char& out, const CString& key);
    BOOL GetData(unsigned char& out, const CString& key);
    BOOL GetData(int& out, const CString& key);
    BOOL GetData(unsigned int& out, const CString& key);
    BOOL GetData(long& out, const CString& key);
    BOOL GetData(unsigned long& out, const CString& key);
    BOOL GetData(double& out, const CString& key);
    BOOL GetData(CRuntimeClass*& out, const CString& key);
    // data null: len receives the element's length. Otherwise the bytes, when len is at least
    // the element's length.
    BOOL GetData(void* data, DWORD& len, const CString& key);
    // The fixed-size forms copy only an element of exactly the value's size; any other size
    // returns 0 and leaves out unchanged.
    BOOL GetData(GUID& out, const CString& key);
    BOOL GetData(SYSTEMTIME& out, const CString& key);
    BOOL GetData(LOGFONTA& out, const CString& key);
    // From a double element, or from a raw element holding a SYSTEMTIME.
    BOOL GetData(COleDateTime& out, const CString& key);

    // --- Lookup and removal.
    CObject* GetAt(const CString& key);
    // A null position raises the invalid-argument exception.
    CObject* GetAt(POSITION pos);
    // "a.b.c": element c in frame b in frame a, searched from this frame.
    CObject* GetAtEx(const CString& path);
    // The n-th ancestor (0: this frame); null when the chain is shorter.
    CBoxtreeFrame* GetAtEx(unsigned n);

    void RemoveAt(const CString& key);
    void RemoveAt(POSITION pos);
    void RemoveAt(CObject* element);
    // Deletes every element (null ones too) and clears the parent link, cursor and progress
    // control; name, type name, version and stored checksum stay.
    void RemoveAll();

    // Appends a deep copy that keeps the argument's own name.
    POSITION AddTail(const CBoxtreeFrame& frame);
    POSITION AddTail(const CBoxtreeObject& item);

    // Becomes a deep copy of src: elements, name, type name, version, stored checksum and
    // parent link. Elements other than items and frames are not copied.
    void Copy(const CBoxtreeFrame* src);

    // Version plus every item's and nested frame's computed sum; a null element (in the list,
    // or read from the file) makes the frame's sum 0xFFFFFFFF.
    DWORD MakeCheckSumme() const;
    void SetCheckSumme();
    BOOL TestCheckSumme() const;

    // Restores the parent links of the whole subtree (they are not stored in the file).
    void UpdateParentData();
    CString GetObjectPath() const;

    DWORD m_dwVersion = 0;
    CString m_strName;
    CString m_strType;
    CBoxtreeFrame* m_pParent = nullptr; // not owned, not stored
    CProgressCtrl* m_pProgress = nullptr; // only while a document is saved; not owned
    DWORD m_dwCheckSumme = 0;
    POSITION m_posLast = nullptr; // lookup cursor: the position after the last examined element
    // Null elements read from the file (only a damaged one holds them). They are counted, not
    // listed: each would take a list node for two bytes of file. They count in the checksum and
    // are written back behind the other elements.
    ULONGLONG m_nNullElements = 0;

    // Deepest nesting of frames that reading accepts; a file nested deeper is broken.
    static constexpr int kMaxReadDepth = 4096;

protected:
    // Attaches p to this frame and every nested frame; returns the number of nested frames.
    int SetProgressCtrl(CProgressCtrl* p);
    BOOL TestObject(const CObject* element, const CString& key) const;

    friend class CBoxtreeDoc;

private:
    POSITION AppendOwned(CObject* element);
    // Removes the first element named key ahead of the just-added one; returns added.
    POSITION ReplaceFirst(const CString& key, POSITION added);
    template <typename Item>
    Item* NewItem(const CString& key);
    template <typename Item>
    Item* FindItem(const CString& key);
    template <typename Item, typename Out, typename Convert>
    BOOL GetValue(Out& out, const CString& key, Convert convert);
    void ReadElement(CArchive& ar);
};
