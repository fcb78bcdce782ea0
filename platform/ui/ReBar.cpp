/*
 * Builds the rebar as a vertical stack of rows, one row per added bar, each holding an optional
 * gripper, an optional label and the bar's own widget. AddBar moves the bar into its row and gives
 * it back its former owner. OnUpdateCmdUI and CalcFixedLayout set each row's visibility from its
 * bar's widget, so hiding a bar hides its band and only shown bands add height.
 */
#include "platform/ui/ReBar.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/QtText.h"
#include "platform/ui/WndPrivate_p.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

namespace {

// The band's handle: the style's tool bar grip.
class Gripper final : public QWidget {
public:
    // Fixed at 10 pixels wide; its height follows the row's layout.
    explicit Gripper(QWidget* parent) : QWidget(parent) { setFixedWidth(10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        opt.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
    }
};

} // namespace

using namespace pellix::ui;

BOOL CReBar::Create(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    // Control-bar style bits stay in m_dwBarStyle and the rest go to the window. Its width comes
    // from the parent's client area and its height stays 0 until layout; without a parent it
    // starts with no width.
    m_dwBarStyle = dwStyle & CBRS_ALL;
    CRect rc;
    if (pParentWnd)
        pParentWnd->GetClientRect(&rc);
    if (!CWnd::Create("ReBarWindow32", nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, rc.Width(), 0), pParentWnd, nID))
        return FALSE;
    m_pOwner = pParentWnd;
    return TRUE;
}

QWidget* CReBar::CreateWidget(LPCSTR, DWORD, QWidget* parent)
{
    Private()->plain = false;
    auto* w = new Hooked<QWidget>(parent);
    // AddBar later casts self->layout() to this vertical layout.
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

BOOL CReBar::AddBar(CWnd* pBar, LPCSTR pszText, CBitmap*, DWORD dwStyle)
{
    QWidget* self = GetWidget();
    if (!pBar || !pBar->GetWidget() || !self)
        return FALSE;
    auto* row = new QWidget(self);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    if (!(dwStyle & RBBS_NOGRIPPER))
        h->addWidget(new Gripper(row));
    if (pszText && *pszText)
        h->addWidget(new QLabel(ToQt(pszText), row));
    // The bar keeps answering to the frame that owned it.
    CWnd* owner = pBar->GetOwner();
    pBar->SetParent(this);
    pBar->SetOwner(owner);
    // Stretch 1 gives the bar the row's spare width beside the gripper and label.
    h->addWidget(pBar->GetWidget(), 1);
    static_cast<QVBoxLayout*>(self->layout())->addWidget(row);
    row->setVisible(pBar->IsWindowVisible() || !pBar->GetWidget()->isHidden());
    m_bands.push_back({pBar, row});
    return TRUE;
}

void CReBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    for (const Band& b : m_bands) {
        // A band follows its bar's visibility (ShowControlBar hides the bar).
        const bool shown = b.bar->GetWidget() && !b.bar->GetWidget()->isHidden();
        // The row changes only when its state differs from the bar's, and only shown bars get
        // command updates.
        if (b.row->isHidden() == shown)
            b.row->setVisible(shown);
        if (auto* cb = dynamic_cast<CControlBar*>(b.bar); cb && shown)
            cb->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    }
}

CSize CReBar::CalcFixedLayout(BOOL, BOOL)
{
    int height = 0;
    int width = 0;
    for (const Band& b : m_bands) {
        QWidget* w = b.bar->GetWidget();
        const bool shown = w && !w->isHidden();
        b.row->setVisible(shown);
        if (!shown)
            continue;
        // Each shown band adds the larger of its row's and its bar's height hints, and the width
        // is the widest row: bands of 24 and 30 pixels give a height of 54.
        height += std::max(b.row->sizeHint().height(), w->sizeHint().height());
        width = std::max(width, b.row->sizeHint().width());
    }
    return CSize(width, height);
}
