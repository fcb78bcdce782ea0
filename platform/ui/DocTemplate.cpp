/*
 * Builds the document-template steps. A template makes document and frame objects from its runtime
 * classes and reads its fields from the template's string resource; the single-document template
 * holds at most one document in m_pOnlyDoc. OpenDocumentFile sets the order: ask the current
 * document to save, make the new document, reuse the current frame or create one, run the open or
 * new step, and only on success move the views over with HandOver and run the initial update. A
 * document reaches its template through m_pDocTemplate, which AddDocument sets and RemoveDocument
 * and the destructor clear.
 */
#include "platform/ui/DocTemplate.h"

#include "platform/ui/WinApp.h"

#include <vector>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace {

// Returns the parent frame of the first view that has one; null for a null document or one whose
// views all lack a frame.
CFrameWnd* FrameOf(CDocument* pDoc)
{
    if (!pDoc)
        return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    while (pos)
        if (CView* v = pDoc->GetNextView(pos); v && v->GetParentFrame())
            return v->GetParentFrame();
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDocTemplate

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

// Skips index newline-separated fields, then takes the text up to the next newline or the end.
// With "Pellix\nPlan\n..." and docName (1), start moves past the first newline and the result is
// "Plan". A missing resource, too few fields or an empty field give FALSE with rString empty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    CString all;
    if (!all.LoadString(m_nIDResource))
        return FALSE;
    int start = 0;
    for (int i = 0; i < index; ++i) {
        const int nl = all.Find('\n', start);
        if (nl < 0)
            return FALSE;
        start = nl + 1;
    }
    const int end = all.Find('\n', start);
    rString = end < 0 ? all.Mid(start) : all.Mid(start, end - start);
    return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    if (pDoc)
        pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // Clears the link only when the document points at this template, so a document belonging to
    // another template keeps its own link.
    if (pDoc && pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // Null when no document class is set or it does not derive from CDocument, so the static_cast
    // below only ever sees document classes.
    if (!m_pDocClass || !m_pDocClass->IsDerivedFrom(RUNTIME_CLASS(CDocument)))
        return nullptr;
    auto* doc = static_cast<CDocument*>(m_pDocClass->CreateObject());
    if (doc)
        doc->m_pDocTemplate = this; // known to the document's own steps; listed once it is shown
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (!m_pFrameClass || !m_pFrameClass->IsDerivedFrom(RUNTIME_CLASS(CFrameWnd)))
        return nullptr;
    auto* frame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!frame)
        return nullptr;
    // The context tells the frame which view class to create and which document and template it
    // belongs to; pOther is passed on as the current frame.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    // A frame that fails in creation has destroyed (and deleted) itself.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (pFrame)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// ---------------------------------------------------------------------------------------------
// CSingleDocTemplate

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document may outlive the template (its frame is still open): it forgets us.
    if (m_pOnlyDoc && m_pOnlyDoc->m_pDocTemplate == this)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // The position is only a non-null token: GetNextDoc ignores its value, returns m_pOnlyDoc once
    // and then nulls it, so a loop over the documents sees one document or none.
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    // Replaces whatever document pointer was held; HandOver removes the old document before adding
    // the new one.
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (!GetDocString(title, docName))
        title = "Unbenannt";
    pDocument->SetTitle(title);
}

void CSingleDocTemplate::HandOver(CDocument* from, CDocument* to)
{
    // The flag is restored before OnCloseDocument, so the old document is then deleted or kept as
    // its own setting says.
    const BOOL autoDelete = from->m_bAutoDelete;
    from->m_bAutoDelete = FALSE; // losing its last view must not close it before we do
    // The views are collected first because RemoveView changes the list that GetNextView walks.
    std::vector<CView*> views;
    POSITION pos = from->GetFirstViewPosition();
    while (pos)
        views.push_back(from->GetNextView(pos));
    for (CView* v : views) {
        from->RemoveView(v);
        v->m_pDocument = to;
        to->AddView(v);
    }
    RemoveDocument(from);
    AddDocument(to);
    from->m_bAutoDelete = autoDelete;
    from->OnCloseDocument(); // no views left: closes no frame; deletes it when it deletes itself
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    // An empty string counts as no path and gives a new document.
    const bool opening = lpszPathName && *lpszPathName;
    CDocument* old = m_pOnlyDoc;
    // The user may refuse the save question; nothing has changed yet, so returning null leaves
    // everything as it was.
    if (old && !old->SaveModified())
        return nullptr;

    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;

    // The old document's frame is reused when it has one; otherwise a frame is created, also when
    // an old document exists without any framed view.
    CFrameWnd* frame = old ? FrameOf(old) : nullptr;
    const bool createdFrame = frame == nullptr;
    if (createdFrame) {
        // Views attach themselves while the frame is made; none may close the document early.
        const BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            delete doc;
            return nullptr;
        }
        AddDocument(doc);
        // The first frame created becomes the application's main window when none is set.
        if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd)
            app->m_pMainWnd = frame;
    }

    BOOL ok;
    if (opening) {
        ok = doc->OnOpenDocument(lpszPathName);
    } else {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    }
    if (!ok) {
        if (createdFrame) {
            frame->DestroyWindow(); // its views go, and with the last one the document
        } else {
            delete doc; // never shown: the old document stays as it was
        }
        return nullptr;
    }
    // The path is set only after the open succeeded.
    if (opening)
        doc->SetPathName(lpszPathName);
    // Only a reused frame still shows the old document; it is replaced only now, after the new one
    // loaded, which keeps the old one intact on failure.
    if (!createdFrame)
        HandOver(old, doc);
    // Runs after the views point at the new document, so each view's initial update sees it.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
