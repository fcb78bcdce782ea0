/*
 * Adds three things to the platform splitter: once the Qt widget exists, a bar the user drags is
 * passed on to m_onBarDragged; ReplacePane swaps a pane's view for one of another class while the
 * document stays alive for the new view; and m_bLock makes button-down and mouse-move skip the
 * base splitter's handlers, so no drag starts.
 */
#include "pellix/app/Splitter.h"

#include "platform/ui/WinApp.h"

#include <QSplitter>

IMPLEMENT_DYNAMIC(CSplitter, CSplitterWnd)

BEGIN_MESSAGE_MAP(CSplitter, CSplitterWnd)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSplitter::CSplitter() = default;

CSplitter::~CSplitter() = default;

void CSplitter::OnWidgetCreated()
{
    CSplitterWnd::OnWidgetCreated();
    // Qt tells of a bar moved by the user only; the program's own layout sets sizes silently.
    auto* splitter = qobject_cast<QSplitter*>(GetWidget());
    if (!splitter)
        return;
    // The lambda captures only the widget, not this, and looks the CSplitter up again at each
    // move, so m_onBarDragged is called only while the widget's CWnd is still a CSplitter holding
    // this same widget.
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [splitter](int, int) {
        auto* self = dynamic_cast<CSplitter*>(CWnd::FromWidget(splitter));
        if (self && self->GetWidget() == splitter && self->m_onBarDragged)
            self->m_onBarDragged();
    });
}

BOOL CSplitter::ReplacePane(int row, int col, CRuntimeClass* pViewClass, SIZE size, const CString& strTitle, BOOL bForce)
{
    CWnd* old = GetPane(row, col);
    auto* oldView = dynamic_cast<CView*>(old);
    CDocument* doc = oldView ? oldView->GetDocument() : nullptr;
    BOOL made = FALSE;
    // Nothing is replaced when pViewClass is null, or when the pane already holds that class and
    // bForce is FALSE; the title is still set below.
    if (pViewClass && (!old || old->GetRuntimeClass() != pViewClass || bForce)) {
        CFrameWnd* frame = nullptr;
        for (CWnd* p = GetParent(); p && !frame; p = p->GetParent())
            frame = dynamic_cast<CFrameWnd*>(p);
        // Decided before the old view is deleted: with no frame, or no active view, the new view
        // also counts as active.
        const bool wasActive = !frame || !frame->GetActiveView() || frame->GetActiveView() == oldView;
        if (old) {
            // The document must outlive its last view going away here: the new view takes it.
            const BOOL autoDelete = doc ? doc->m_bAutoDelete : FALSE;
            // m_bAutoDelete is cleared only for the DeleteView call and put back right after,
            // whatever it was before.
            if (doc)
                doc->m_bAutoDelete = FALSE;
            DeleteView(row, col);
            if (doc)
                doc->m_bAutoDelete = autoDelete;
        }
        CCreateContext context;
        context.m_pNewViewClass = pViewClass;
        context.m_pCurrentDoc = doc;
        context.m_pCurrentFrame = frame;
        // When creation fails the old view is already gone and made stays FALSE.
        if (CreateView(row, col, pViewClass, size, &context)) {
            auto* view = dynamic_cast<CView*>(GetPane(row, col));
            if (view && frame && wasActive)
                frame->SetActiveView(view, FALSE);
            RecalcLayout();
            if (CWnd* pane = GetPane(row, col))
                pane->SendMessage(WM_PAINT);
            made = TRUE;
        }
    }
    // This runs even when no view was made, so a call with an unchanged class and no bForce only
    // retitles the document.
    if (doc) {
        const char* app = AfxGetAppName();
        doc->SetTitle(strTitle.IsEmpty() ? (app ? app : "") : strTitle.GetString());
    }
    return made;
}

BOOL CSplitter::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/)
{
    return static_cast<BOOL>(Default());
}

void CSplitter::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bLock)
        return; // a locked bar does not start a drag
    CSplitterWnd::OnLButtonDown(nFlags, point);
}

void CSplitter::OnMouseMove(UINT nFlags, CPoint point)
{
    // While locked, moves get default handling and the base splitter's handler is skipped.
    if (m_bLock) {
        Default();
        return;
    }
    CSplitterWnd::OnMouseMove(nFlags, point);
}
