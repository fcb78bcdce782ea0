// The tab control's minimum tab width. Kept on the tab bar (it moves with the widget when a
// dialog takes the control over) and given to Qt as a style rule on the tabs, the one hook a
// plain QTabBar has for its tab sizes.
#include "platform/ui/Controls.h"
#include "platform/ui/Controls_p.h"

#include <QTabBar>

using pellix::ui::controls_detail::W;

namespace {
constexpr const char* kMinWidthKey = "pellixMinTabWidth";
} // namespace

int CTabCtrl::SetMinTabWidth(int cx)
{
    auto* b = W<QTabBar>(this);
    if (!b)
        return 0;
    const int previous = b->property(kMinWidthKey).toInt();
    if (cx < 0) {
        b->setProperty(kMinWidthKey, QVariant());
        b->setStyleSheet(QString());
    } else {
        b->setProperty(kMinWidthKey, cx);
        // The rule's width is the tab's content; padding and frame only add to it.
        b->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; }").arg(cx));
    }
    return previous;
}

LRESULT CTabCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TCM_SETMINTABWIDTH)
        return SetMinTabWidth(static_cast<int>(lParam));
    return CWnd::DefWindowProc(message, wParam, lParam);
}
