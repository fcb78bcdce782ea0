/*
 * Runs the platform colour dialog's DoModal while a ModalDialogGuard lives for the whole modal
 * loop; the constructor only forwards its arguments.
 */
#include "core/classes/controls/ColorDialogEx.h"

#include "core/classes/app/ModalDialogGuard.h"

CColorDialogEx::CColorDialogEx(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CColorDialog(clrInit, dwFlags, pParentWnd) {}

CColorDialogEx::~CColorDialogEx() = default;

INT_PTR CColorDialogEx::DoModal()
{
    pellix::core::ModalDialogGuard guard;
    return CColorDialog::DoModal();
}
