#pragma once
// The books of an editor project. Every element is a CBook the list owns: AddTail stores a copy,
// removal deletes. Archive form: the object list's (count, then one CBook record each); only
// CBook records are read, a repeated record is a broken file.
#include "core/classes/text/Book.h"
#include "platform/base/base.h"

class CBookList : public CObList {
    DECLARE_SERIAL(CBookList)
public:
    CBookList();
    ~CBookList() override;
    CBookList(const CBookList&) = delete;
    CBookList& operator=(const CBookList&) = delete;

    POSITION AddTail(CBook& book);
    // A null position raises the invalid-argument exception.
    CBook* GetAt(POSITION position) const;
    CBook* GetNext(POSITION& position) const;
    CBook* GetHead() const;
    CBook* GetTail() const;
    void RemoveAt(POSITION position);
    void RemoveAll();
    // Swap with the neighbour; 1. The first book up or the last down raises the
    // invalid-argument exception.
    int MoveUp(POSITION position);
    int MoveDown(POSITION position);
    // 0 when either slot holds no book; a null position raises the invalid-argument exception.
    int SwapItems(POSITION a, POSITION b);

    void Serialize(CArchive& ar) override;

protected:
    const CRuntimeClass* LoadedElementClass() const override;
};
