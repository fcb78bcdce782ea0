/*
 * Fills a tree control from a tagged tree kept in the control's own document. LoadFile or
 * SetDataObject puts a root into that document, and the InsertItem overloads then walk it
 * recursively. A frame adds its node and recurses into each element, while an item adds its node
 * plus, for numbers and texts, a child node holding the value. The overloads hand work to one
 * another by runtime class, so a list reached as a plain item still goes to its own overload. Null
 * elements, and elements of other classes, get no node.
 */
#include "boxtree/BoxtreeViewTree.h"

IMPLEMENT_DYNAMIC(CBoxtreeViewTree, CTreeCtrl)

BEGIN_MESSAGE_MAP(CBoxtreeViewTree, CTreeCtrl)
END_MESSAGE_MAP()

namespace {
// Four decimals with no trimming, so 1.5 shows as 1.5000 and -3 as -3.0000.
CString Fixed4(double v)
{
    CString s;
    s.Format("%.4f", v);
    return s;
}

CString ClassNameOf(const CObject& o) { return CString(o.GetRuntimeClass()->m_lpszClassName); }
} // namespace

BOOL CBoxtreeViewTree::LoadFile(const CString& path)
{
    const BOOL opened = m_Doc.OnOpenDocument(path, TRUE);
    // Nothing is removed from the control first, so each load or copy adds one more top-level node
    // beside the earlier ones.
    InsertItem(m_Doc.m_RootFrame, TVI_ROOT);
    return opened;
}

void CBoxtreeViewTree::SetDataObject(const CBoxtreeFrame& frame)
{
    m_Doc.m_RootFrame.Copy(&frame);
    // The copy is the root of our own document; a link to the source's parent would dangle.
    m_Doc.m_RootFrame.m_pParent = nullptr;
    InsertItem(m_Doc.m_RootFrame, TVI_ROOT);
}

HTREEITEM CBoxtreeViewTree::InsertItem(const CBoxtreeFrame& frame, HTREEITEM hParent)
{
    const CString text = frame.m_strName + " [" + frame.m_strType + "]";
    HTREEITEM node = CTreeCtrl::InsertItem(text, hParent, TVI_LAST);
    for (POSITION pos = frame.GetHeadPosition(); pos != nullptr;) {
        // Elements are read as raw CObject pointers through the CObList base. A null entry is
        // passed over and gets no node.
        const CObject* e = frame.CObList::GetNext(pos);
        if (e == nullptr)
            continue;
        // Frames are tested first. Any other element must derive from CBoxtreeObject to be shown,
        // and anything else is skipped silently.
        if (e->IsKindOf(RUNTIME_CLASS(CBoxtreeFrame)))
            InsertItem(*static_cast<const CBoxtreeFrame*>(e), node);
        else if (e->IsKindOf(RUNTIME_CLASS(CBoxtreeObject)))
            InsertItem(*static_cast<const CBoxtreeObject*>(e), node);
    }
    return node;
}

HTREEITEM CBoxtreeViewTree::InsertItem(const CBoxtreeListDouble& item, HTREEITEM hParent)
{
    using namespace pellix::literals;
    CString count;
    // The count is narrowed to int to match the %d format.
    count.Format("%d", static_cast<int>(item.m_List.GetCount()));
    const CString text = item.m_strName + " (" + ClassNameOf(item) + ")" + " Länge:"_cp1252 + count;
    HTREEITEM node = CTreeCtrl::InsertItem(text, hParent, TVI_LAST);
    // One child per list element, in list order, each written with Fixed4.
    for (POSITION pos = item.m_List.GetHeadPosition(); pos != nullptr;)
        CTreeCtrl::InsertItem(Fixed4(item.m_List.GetNext(pos)), node, TVI_LAST);
    return node;
}

HTREEITEM CBoxtreeViewTree::InsertItem(const CBoxtreeObject& item, HTREEITEM hParent)
{
    // A list handed in through this base overload is passed on to the list overload, so a frame's
    // recursion still shows a list's elements.
    if (item.IsKindOf(RUNTIME_CLASS(CBoxtreeListDouble)))
        return InsertItem(static_cast<const CBoxtreeListDouble&>(item), hParent);
    const CString text = item.m_strName + " (" + ClassNameOf(item) + ")";
    HTREEITEM node = CTreeCtrl::InsertItem(text, hParent, TVI_LAST);
    // Only doubles, ints and texts get a value child. Any other item kind shows just its name
    // line.
    if (item.IsKindOf(RUNTIME_CLASS(CBoxtreeDouble))) {
        CTreeCtrl::InsertItem(Fixed4(static_cast<const CBoxtreeDouble&>(item).m_dValue), node, TVI_LAST);
    } else if (item.IsKindOf(RUNTIME_CLASS(CBoxtreeInt))) {
        CString value;
        value.Format("%d", static_cast<int>(static_cast<const CBoxtreeInt&>(item).m_nValue));
        CTreeCtrl::InsertItem(value, node, TVI_LAST);
    } else if (item.IsKindOf(RUNTIME_CLASS(CBoxtreeText))) {
        CTreeCtrl::InsertItem(static_cast<const CBoxtreeText&>(item).m_strValue, node, TVI_LAST);
    }
    return node;
}
