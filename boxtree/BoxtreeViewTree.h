#pragma once
// A tree control that shows a tagged tree: every frame, item and list element becomes a node
// with a readable text. It owns its own document, so it can show a file or a copy of any frame.
#include "boxtree/BoxtreeDoc.h"
#include "platform/ui/Controls.h"

class CBoxtreeViewTree : public CTreeCtrl {
    DECLARE_DYNAMIC(CBoxtreeViewTree)
public:
    CBoxtreeViewTree() = default;
    ~CBoxtreeViewTree() override = default;

    // Opens the file with the checksum test (and its message) and shows what was read, also
    // when the test failed; returns the open's result.
    BOOL LoadFile(const CString& path);
    // Shows a deep copy of frame as a further top-level node.
    void SetDataObject(const CBoxtreeFrame& frame);

    // "name [type]" with the elements below it.
    HTREEITEM InsertItem(const CBoxtreeFrame& frame, HTREEITEM hParent);
    // "name (CBoxtreeListDouble) Länge:n" with one node per element.
    HTREEITEM InsertItem(const CBoxtreeListDouble& item, HTREEITEM hParent);
    // "name (class)" with a value node for numbers and texts.
    HTREEITEM InsertItem(const CBoxtreeObject& item, HTREEITEM hParent);
    using CTreeCtrl::InsertItem;

    CBoxtreeDoc m_Doc;

protected:
    DECLARE_MESSAGE_MAP()
};
