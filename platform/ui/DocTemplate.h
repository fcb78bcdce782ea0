#pragma once
// Document templates: which document, frame and view classes make up a document's window, and
// the steps that make, open and show one. The application owns its templates (AddDocTemplate).
//
// A single-document template has at most one document and one frame:
// - the first new or opened document creates the frame (from the resource id: menu and the
//   document strings' window title) with the template's view class in it, then OnNewDocument or
//   OnOpenDocument runs, then OnInitialUpdate once per view of the frame;
// - a later new or open first asks the current document (SaveModified), then makes a new
//   document object and runs OnNewDocument / OnOpenDocument on it. Only when that succeeds does
//   it take the old one's place: the frame's views are handed to it, the old document is closed
//   and each view gets OnInitialUpdate once. A failure leaves the old document exactly as it was
//   (contents, path, modified flag); the failed one is deleted.
//
// The document strings are the string resource of the template's id, '\n'-separated: window
// title, document name, new-file name, filter name, filter extension (".pdt").
#include "platform/base/Document.h"
#include "platform/ui/FrameWnd.h"

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    ~CDocTemplate() override;

    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    // FALSE when the resource has no such field or it is empty.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    UINT GetResourceID() const { return m_nIDResource; }

    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    // Null path: a new document. Returns the document shown, or null (the failure was reported).
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    // The steps, each replaceable.
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The document name of the document strings, else "Unbenannt".
    void SetDefaultTitle(CDocument* pDocument) override;

protected:
    CDocument* m_pOnlyDoc = nullptr;

private:
    // Gives the frame's views of `from` to `to` and closes `from`.
    void HandOver(CDocument* from, CDocument* to);
};
