#pragma once
// The second base of every right-hand view: the loading picture shown while a view fills itself,
// the way to the navigation tree, printing a picture fitted to the page, and the end of a run
// the view holds.
#include "core/classes/imaging/EnBitmap.h"
#include "platform/ui/ui.h"

class CLeftView;

class CAbstractRightView {
public:
    CAbstractRightView();
    CAbstractRightView(const CAbstractRightView&) = delete;
    CAbstractRightView& operator=(const CAbstractRightView&) = delete;
    virtual ~CAbstractRightView();

    // The right-hand view that carries this base (each view returns itself).
    virtual CWnd* GetView() = 0;

    // The end that cannot wait for the run's window to return (a lost display): the run this view
    // holds counts as ended where it stands, and what its own end stores (the profile's marks, a
    // homework's results) is stored now, by the same steps. TRUE when all of it was stored or no
    // run was on.
    virtual BOOL EndRunWithoutWindows() { return TRUE; }

    // The navigation tree of the running program, or null.
    CLeftView* GetLeftView();
    // On: white client area, the loading picture at (40,40) in 300 x 300 and "Lade Daten ..."
    // centred, then the window is locked against painting. Off: white again, unlocked, redrawn.
    void ShowLoading(BOOL bOn);
    // The picture file stretched into the print rectangle with its proportions, centred; nothing
    // when it does not load.
    void PrintPicture(CDC* pDC, CPrintInfo* pInfo, const CString& strPicture);

    // Whether the loading picture loaded (tests look).
    BOOL HasLoadingPicture() const { return m_bmpLoading.GetSafeHandle() != nullptr; }

protected:
    CEnBitmap m_bmpLoading;
};
