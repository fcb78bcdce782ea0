/*
 * Gives the right-hand panes a shared loading screen and picture printing. The constructor loads a
 * loading picture from the base folder once. ShowLoading paints that picture and a centred text
 * over the pane's view and keeps the view locked until it is called with FALSE. PrintPicture fits
 * a picture file into the print area and draws it stretched.
 */
#include "pellix/panes/AbstractRightView.h"

#include "core/classes/imaging/BitmapEx.h"
#include "pellix/panes/PictureFit.h"
#include "pellix/panes/ShellAccess.h"

namespace {
constexpr UINT kLoadingText = 61303; // "Lade Daten ..."
}

CAbstractRightView::CAbstractRightView()
{
    const CFileName picture = pellix::panes::BaseFolder() ^ "LoadData.jpg";
    // A missing picture leaves the bitmap empty; ShowLoading then shows only the text.
    if (m_bmpLoading.LoadImageA(picture))
        m_bmpLoading.SetKontrast(20);
}

CAbstractRightView::~CAbstractRightView() = default;

CLeftView* CAbstractRightView::GetLeftView()
{
    return pellix::panes::RunningLeftView();
}

void CAbstractRightView::ShowLoading(BOOL bOn)
{
    CWnd* view = GetView();
    if (!view || !view->GetSafeHwnd())
        return;
    CRect client;
    view->GetClientRect(&client);
    // Turning off paints white before unlocking, then forces an erase and an immediate repaint so
    // the pane's own content replaces the loading screen.
    if (!bOn) {
        {
            CClientDC dc(view);
            dc.FillSolidRect(&client, RGB(255, 255, 255));
        }
        view->UnlockWindowUpdate();
        view->RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    // The view is unlocked before drawing, because drawing into a window locked by
    // LockWindowUpdate does not reach the screen.
    view->UnlockWindowUpdate();
    {
        CClientDC dc(view);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        if (m_bmpLoading.GetSafeHandle())
            m_bmpLoading.DrawBitmap(&dc, CPoint(40, 40), CSize(300, 300));
        CFont font;
        font.CreatePointFont(200, "Arial", &dc);
        CFont* old = dc.SelectObject(&font);
        const int mode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(pellix::panes::TranslatedText(kLoadingText), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetBkMode(mode);
        // Font and background mode are restored before the device context goes out of scope.
        dc.SelectObject(old);
    }
    view->LockWindowUpdate();
}

void CAbstractRightView::PrintPicture(CDC* pDC, CPrintInfo* pInfo, const CString& strPicture)
{
    if (!pDC || !pInfo)
        return;
    CEnBitmap picture;
    if (!picture.LoadImageA(strPicture))
        return;
    const CRect place = pellix::panes::FitPicture(picture.GetBitmapSize(), pInfo->m_rectDraw);
    // An empty fitted rectangle means there is nothing to draw.
    if (place.IsRectEmpty())
        return;
    CBitmapEx::DrawStretched(pDC, picture, place.TopLeft(), place.Size());
}
