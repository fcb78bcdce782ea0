/*
 * Keeps an owning list of books: AddTail stores a heap copy, RemoveAt and RemoveAll delete it, and
 * the calls that take a position reject a null one through Checked. Moving swaps the pointers held
 * in two slots and leaves the nodes in place. Loading empties the list, reads it through the
 * object list and treats a null record as a broken archive.
 */
#include "craftbay/BookList.h"

IMPLEMENT_SERIAL(CBookList, CObList, 1)

namespace {
POSITION Checked(POSITION position)
{
    if (!position)
        AfxThrowInvalidArgException();
    return position;
}
} // namespace

CBookList::CBookList() = default;

CBookList::~CBookList() { RemoveAll(); }

POSITION CBookList::AddTail(CBook& book)
{
    // The unique_ptr frees the copy if the list cannot take it; it lets go only once the list
    // holds the pointer.
    auto copy = std::make_unique<CBook>(book);
    const POSITION position = CObList::AddTail(copy.get());
    copy.release();
    return position;
}

CBook* CBookList::GetAt(POSITION position) const
{
    return static_cast<CBook*>(CObList::GetAt(Checked(position)));
}

CBook* CBookList::GetNext(POSITION& position) const
{
    Checked(position);
    return static_cast<CBook*>(CObList::GetNext(position));
}

CBook* CBookList::GetHead() const { return static_cast<CBook*>(CObList::GetHead()); }

CBook* CBookList::GetTail() const { return static_cast<CBook*>(CObList::GetTail()); }

void CBookList::RemoveAt(POSITION position)
{
    // Fetched first, so a null position throws before anything is unlinked.
    CBook* book = GetAt(position);
    CObList::RemoveAt(position);
    delete book;
}

void CBookList::RemoveAll()
{
    for (POSITION p = GetHeadPosition(); p;)
        delete static_cast<CBook*>(CObList::GetNext(p));
    CObList::RemoveAll();
}

int CBookList::SwapItems(POSITION a, POSITION b)
{
    CObject* first = CObList::GetAt(Checked(a));
    CObject* second = CObList::GetAt(Checked(b));
    if (!first || !second)
        return 0;
    SetAt(a, second);
    SetAt(b, first);
    return 1;
}

int CBookList::MoveUp(POSITION position)
{
    POSITION before = Checked(position);
    // On the head, before becomes null and SwapItems raises the invalid-argument exception.
    CObList::GetPrev(before);
    return SwapItems(position, before);
}

int CBookList::MoveDown(POSITION position)
{
    POSITION after = Checked(position);
    CObList::GetNext(after);
    return SwapItems(position, after);
}

void CBookList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObList::Serialize(ar);
        return;
    }
    // Books read before a broken record are owned here already, so they are freed with the list.
    RemoveAll();
    CObList::Serialize(ar);
    // Every element is a book: a null record is a broken file.
    for (POSITION p = GetHeadPosition(); p;) {
        if (!CObList::GetNext(p))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
}

const CRuntimeClass* CBookList::LoadedElementClass() const { return RUNTIME_CLASS(CBook); }
