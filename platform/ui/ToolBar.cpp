/*
 * Turns a registered tool bar template and a bitmap strip of the same id into actions on a
 * QToolBar. LoadToolBar cuts the strip into m_images, one per non-separator id, then hands the ids
 * to SetButtons. SetButtons stores them in m_ids and Rebuild recreates every action from scratch.
 * Images are consumed in order by non-separator buttons, so icons appear only when LoadToolBar has
 * filled m_images before SetButtons runs. A click posts WM_COMMAND to the docking frame.
 * OnUpdateCmdUI wraps each action in a ButtonCmdUI so update handlers can enable or check it.
 */
#include <algorithm>

#include "platform/ui/ToolBar.h"

#include "platform/base/Resources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Controls_p.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/QtText.h"
#include "platform/ui/WndPrivate_p.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

using pellix::ui::controls_detail::OwnerOf;
using pellix::ui::controls_detail::W;

namespace pellix::ui {

void RegisterToolBarTemplate(HINSTANCE module, UINT id, ToolBarTemplate tmpl)
{
    // Stored as a shared, immutable template under this module and id; LoadToolBar looks it up
    // with a null module.
    pellix::AddTypedResource<ToolBarTemplate>(module, pellix::ResourceKind::Toolbar, id,
                                              std::make_shared<const ToolBarTemplate>(std::move(tmpl)));
}

namespace {

// A button's state for its update handler.
class ButtonCmdUI final : public CCmdUI {
public:
    // Holds the action without owning it; an instance lives only for one DoUpdate call in
    // OnUpdateCmdUI.
    explicit ButtonCmdUI(QAction* action) : m_action(action) {}
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        m_action->setEnabled(bOn != FALSE);
    }
    // The action becomes checkable the first time a handler sets a check; any nonzero state, 2
    // included, shows as checked.
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        m_action->setCheckable(true);
        m_action->setChecked(nCheck != 0);
    }
    // Buttons have no text to change.
    void SetText(LPCSTR) override {}

private:
    QAction* m_action;
};

// Returns the first non-separator action whose data equals the id. Id 0 is refused because an
// action without data also reads as 0.
QAction* ActionOf(const QToolBar* bar, UINT id)
{
    if (!bar || id == 0)
        return nullptr;
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

} // namespace
} // namespace pellix::ui

using namespace pellix::ui;

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    // The CBRS_ bits are kept apart as the bar style and stripped from the window style. The
    // control style and borders are ignored.
    m_dwBarStyle = dwStyle & CBRS_ALL;
    CRect rc;
    if (pParentWnd)
        pParentWnd->GetClientRect(&rc);
    // The bar spans the parent's client width at a fixed height of 26; a parent 640 wide gives 640
    // by 26.
    if (!CWnd::Create("ToolbarWindow32", nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, rc.Width(), 26), pParentWnd, nID))
        return FALSE;
    m_pOwner = pParentWnd;
    return TRUE;
}

QWidget* CToolBar::CreateWidget(LPCSTR, DWORD, QWidget* parent)
{
    Private()->plain = false;
    auto* bar = new Hooked<QToolBar>(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    // Matches the template's default button image size.
    bar->setIconSize(QSize(16, 15));
    return bar;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    auto tmpl = pellix::FindTypedResource<ToolBarTemplate>(nullptr, pellix::ResourceKind::Toolbar, nIDResource);
    auto strip = pellix::FindTypedResource<QImage>(nullptr, pellix::ResourceKind::Bitmap, nIDResource);
    // Both the template and the strip must exist, with a positive button size.
    if (!tmpl || !strip || tmpl->cx <= 0 || tmpl->cy <= 0)
        return FALSE;
    // Light grey is the old bitmaps' button face: it becomes see-through.
    QImage image = strip->convertToFormat(QImage::Format_ARGB32);
    // Only the RGB part is compared, so any alpha counts; a match becomes fully transparent black.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == 0xC0C0C0u)
                row[x] = 0;
    }
    m_images.clear();
    int column = 0;
    // Separators take no column. With cx 16 and ids {A, 0, B}, A is cut at x 0 and B at x 16.
    for (UINT id : tmpl->ids) {
        if (id == 0)
            continue;
        // A strip shorter than its buttons leaves the rest without images.
        const int x = column++ * tmpl->cx;
        // The height is clipped to the strip. A column that overruns gets a null image: with a
        // strip 40 wide and cx 16, the third button needs x 32 to 48, so it gets none.
        m_images.push_back(x + tmpl->cx <= image.width() ? image.copy(x, 0, tmpl->cx, std::min(tmpl->cy, image.height())) : QImage());
    }
    if (auto* bar = W<QToolBar>(this))
        bar->setIconSize(QSize(tmpl->cx, tmpl->cy));
    return SetButtons(tmpl->ids.data(), static_cast<int>(tmpl->ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // A null array is accepted only with a count of 0.
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    Rebuild();
    return TRUE;
}

void CToolBar::Rebuild()
{
    auto* bar = W<QToolBar>(this);
    if (!bar)
        return;
    // Clearing drops every action along with its enabled and checked state; update handlers
    // restore them on the next idle pass.
    bar->clear();
    size_t image = 0;
    for (UINT id : m_ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = bar->addAction(QString());
        a->setData(id);
        if (image < m_images.size() && !m_images[image].isNull())
            a->setIcon(QIcon(QPixmap::fromImage(m_images[image])));
        // The image counter moves only on buttons, in step with the columns LoadToolBar cut.
        ++image;
        CString text;
        if (pellix::FindString(nullptr, id, text)) {
            const int nl = text.Find('\n');
            // Only the part after the first newline is used, so "Open a file\nOpen" gives "Open";
            // a string without a newline is used whole.
            a->setText(ToQt(nl >= 0 ? text.Mid(nl + 1) : text));
            if (m_dwBarStyle & CBRS_TOOLTIPS)
                a->setToolTip(a->text());
        }
        // The bar is the connection's context, so the connection dies with it; the command is
        // posted, not sent.
        QObject::connect(a, &QAction::triggered, bar, [bar, id] {
            // Looked up at the click: the bar may have been moved into a rebar since.
            auto* self = dynamic_cast<CToolBar*>(OwnerOf(bar));
            if (CFrameWnd* frame = self ? self->GetDockingFrame() : nullptr)
                frame->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        });
    }
}

int CToolBar::GetCount() const
{
    return static_cast<int>(m_ids.size());
}

UINT CToolBar::GetItemID(int nIndex) const
{
    // An index out of range reads as 0, the same as a separator.
    return nIndex >= 0 && static_cast<size_t>(nIndex) < m_ids.size() ? m_ids[static_cast<size_t>(nIndex)] : 0;
}

// Returns the first match, so a duplicate id finds its earlier button; 0 finds the first
// separator.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind)
            return static_cast<int>(i);
    return -1;
}

BOOL CToolBar::IsButtonEnabled(UINT nID) const
{
    QAction* a = ActionOf(W<QToolBar>(this), nID);
    return a && a->isEnabled();
}

BOOL CToolBar::IsButtonChecked(UINT nID) const
{
    QAction* a = ActionOf(W<QToolBar>(this), nID);
    return a && a->isChecked();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    auto* bar = W<QToolBar>(this);
    if (!bar || !pTarget)
        return;
    // The index given to the handler counts separators, so for {A, 0, B} B is index 2; separators
    // are skipped because ActionOf finds nothing for 0.
    for (size_t i = 0; i < m_ids.size(); ++i) {
        QAction* a = ActionOf(bar, m_ids[i]);
        if (!a)
            continue;
        ButtonCmdUI ui(a);
        ui.m_nID = m_ids[i];
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
