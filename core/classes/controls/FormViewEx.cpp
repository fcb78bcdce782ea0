/*
 * Answers ANSI tooltip text requests for the controls of the form view through the shared
 * AnswerToolTip helper. The text lives in one static string that all form views share.
 */
#include "core/classes/controls/FormViewEx.h"

#include "core/classes/controls/DialogEx.h"

IMPLEMENT_DYNCREATE(CFormViewEx, CFormView)

CString CFormViewEx::s_strToolTip;

BEGIN_MESSAGE_MAP(CFormViewEx, CFormView)
    ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnToolTipNotify)
END_MESSAGE_MAP()

CFormViewEx::CFormViewEx(UINT nIDTemplate) : CFormView(nIDTemplate) {}
CFormViewEx::CFormViewEx(LPCSTR lpszTemplateName) : CFormView(lpszTemplateName) {}
CFormViewEx::CFormViewEx() : CFormView(0u) {}
CFormViewEx::~CFormViewEx() = default;

// Runs for each tooltip request; the return value says whether the request was handled.
BOOL CFormViewEx::OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
{
    return pellix::controls::AnswerToolTip(id, pNMHDR, pResult, s_strToolTip);
}
