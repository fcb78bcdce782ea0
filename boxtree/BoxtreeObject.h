#pragma once
// The items of a tagged tree: a named value with a user number and a stored checksum. Six
// value classes derive from CBoxtreeObject; the frame (BoxtreeFrame.h) holds and owns them.
// Fields are public because data classes that walk a frame read the values directly.
#include "platform/base/base.h"
#include "platform/base/CollList.h"
#include "platform/base/Time.h"

#include <memory>

class CBoxtreeFrame;

class CBoxtreeObject : public CObject {
    DECLARE_SERIAL(CBoxtreeObject)
public:
    CBoxtreeObject() = default;
    CBoxtreeObject(const CBoxtreeObject& src);
    ~CBoxtreeObject() override = default;

    // Record: user number, name, stored checksum; the value classes append their value.
    void Serialize(CArchive& ar) override;
    void AssertValid() const override { CObject::AssertValid(); }
    void Dump(CDumpContext& dc) const override { CObject::Dump(dc); }

    // The checksum as computed now: user number plus the name's bytes taken as signed, plus
    // the value part of each class.
    virtual DWORD MakeCheckSumme() const;
    virtual BOOL TestCheckSumme() const;
    virtual void SetCheckSumme();
    virtual CBoxtreeObject& operator=(const CBoxtreeObject& src);
    // Takes name, parent link, stored checksum and user number; the value classes add their
    // value. A null source changes nothing.
    virtual void Copy(const CBoxtreeObject* src);

    // "<parent frame's path>.<name>", or the name alone without a parent.
    CString GetObjectPath() const;

    CString m_strName;
    CBoxtreeFrame* m_pParent = nullptr; // not owned, not stored
    DWORD m_dwCheckSumme = 0;
    DWORD m_dwUserData = 0;

protected:
    // Adds every byte, taken as a signed 8-bit number, to sum.
    static void AddCheckSumBytes(DWORD& sum, const void* data, DWORD len);
    static void AddCheckSumString(DWORD& sum, const CString& s);
};

class CBoxtreeInt : public CBoxtreeObject {
    DECLARE_SERIAL(CBoxtreeInt)
public:
    CBoxtreeInt() = default;
    CBoxtreeInt(const CBoxtreeInt& src);
    ~CBoxtreeInt() override = default;
    void Serialize(CArchive& ar) override;
    DWORD MakeCheckSumme() const override;
    void Copy(const CBoxtreeObject* src) override;
    using CBoxtreeObject::operator=;
    virtual CBoxtreeInt& operator=(const CBoxtreeInt& src);

    int32_t m_nValue = 0;
};

class CBoxtreeDouble : public CBoxtreeObject {
    DECLARE_SERIAL(CBoxtreeDouble)
public:
    CBoxtreeDouble() = default;
    CBoxtreeDouble(const CBoxtreeDouble& src);
    ~CBoxtreeDouble() override = default;
    void Serialize(CArchive& ar) override;
    DWORD MakeCheckSumme() const override;
    void Copy(const CBoxtreeObject* src) override;
    using CBoxtreeObject::operator=;
    virtual CBoxtreeDouble& operator=(const CBoxtreeDouble& src);

    double m_dValue = 0.0;
};

class CBoxtreeText : public CBoxtreeObject {
    DECLARE_SERIAL(CBoxtreeText)
public:
    CBoxtreeText() = default;
    CBoxtreeText(const CBoxtreeText& src);
    ~CBoxtreeText() override = default;
    void Serialize(CArchive& ar) override;
    DWORD MakeCheckSumme() const override;
    void Copy(const CBoxtreeObject* src) override;
    using CBoxtreeObject::operator=;
    virtual CBoxtreeText& operator=(const CBoxtreeText& src);

    CString m_strValue;
};

class CBoxtreeListDouble : public CBoxtreeObject {
    DECLARE_SERIAL(CBoxtreeListDouble)
public:
    CBoxtreeListDouble() = default;
    CBoxtreeListDouble(const CBoxtreeListDouble& src);
    ~CBoxtreeListDouble() override = default;
    void Serialize(CArchive& ar) override;
    DWORD MakeCheckSumme() const override;
    // The values are taken only from another list item; any other item gives its base fields.
    void Copy(const CBoxtreeObject* src) override;
    using CBoxtreeObject::operator=;
    virtual CBoxtreeListDouble& operator=(const CBoxtreeListDouble& src);

    CList<double, double> m_List{10};
};

class CBoxtreeRawBytes : public CBoxtreeObject {
    DECLARE_SERIAL(CBoxtreeRawBytes)
public:
    CBoxtreeRawBytes() = default;
    CBoxtreeRawBytes(const CBoxtreeRawBytes& src);
    ~CBoxtreeRawBytes() override = default;
    void Serialize(CArchive& ar) override;
    DWORD MakeCheckSumme() const override;
    void Copy(const CBoxtreeObject* src) override;
    using CBoxtreeObject::operator=;
    CBoxtreeRawBytes& operator=(const CBoxtreeRawBytes& src);

    // Replaces the block by len bytes from src (none when len is 0).
    void SetData(const void* src, DWORD len);
    // dst null: len receives the block's length, returns 1. Otherwise copies the block into dst
    // when len is at least its length and returns 1; 0 (nothing copied) when len is too small
    // or the item holds no block.
    BOOL GetData(void* dst, DWORD& len) const;
    void RemoveAll();
    // Loads the whole file as the block and remembers its name part; 0 on any file error
    // (a failed open keeps the old block).
    BOOL GetFromFile(const CString& path);
    // Writes the block as the whole file; 0 on any file error.
    BOOL PutToFile(const CString& path) const;

    CString m_strFileName; // not stored in the tree file
    std::unique_ptr<BYTE[]> m_pData; // null when empty
    DWORD m_dwSize = 0;
};

class CBoxtreeRuntimeclass : public CBoxtreeObject {
    DECLARE_SERIAL(CBoxtreeRuntimeclass)
public:
    CBoxtreeRuntimeclass() = default;
    CBoxtreeRuntimeclass(const CBoxtreeRuntimeclass& src);
    ~CBoxtreeRuntimeclass() override = default;
    void Serialize(CArchive& ar) override;
    DWORD MakeCheckSumme() const override;
    void Copy(const CBoxtreeObject* src) override;
    using CBoxtreeObject::operator=;
    CBoxtreeRuntimeclass& operator=(const CBoxtreeRuntimeclass& src);

    CRuntimeClass* m_pClass = nullptr;
};
