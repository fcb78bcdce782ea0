/*
 * Finds the help id a window, command or dialog stands for, and runs one Shift+F1 mode.
 * HelpIdOfWindow climbs from a window through its parents and stops at the first one with its own
 * context help id or with a dialog or frame help resource. ContextHelpMode owns a Filter that,
 * while it is active, filters events for the whole application and shows the what's-this cursor. A
 * mouse press is swallowed and the pressed window's help id goes to Finish, which stops the filter
 * before it asks the application's WinHelp.
 */
#include "platform/ui/ContextHelp.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QWidget>

namespace pellix::ui {

DWORD HelpIdForCommand(UINT nID)
{
    return HID_BASE_COMMAND + nID;
}

DWORD HelpIdForResource(UINT nIDResource)
{
    return HID_BASE_RESOURCE + nIDResource;
}

DWORD HelpIdOfWindow(CWnd* pWnd)
{
    // Each window is tried in order: its own context help id, then its dialog resource, then its
    // frame resource, and only after that its parent. E.g. an edit without an id inside a dialog
    // whose m_nIDHelp is 100 gives HID_BASE_RESOURCE + 100.
    for (CWnd* w = pWnd; w; w = w->GetParent()) {
        if (DWORD id = w->GetWindowContextHelpId())
            return id;
        if (auto* dlg = dynamic_cast<CDialog*>(w); dlg && dlg->m_nIDHelp)
            return HelpIdForResource(dlg->m_nIDHelp);
        if (auto* frame = dynamic_cast<CFrameWnd*>(w); frame && frame->m_nIDHelp)
            return HelpIdForResource(frame->m_nIDHelp);
    }
    return 0;
}

// Watches the whole application while the mode lasts: a click anywhere is the question, except
// on menus and tool bars, whose commands come back through the frame (CFrameWnd::OnCommand).
struct ContextHelpMode::Filter final : QObject {
    ContextHelpMode* mode;
    bool active = true;

    explicit Filter(ContextHelpMode* m) : mode(m)
    {
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    }
    ~Filter() override { Stop(); }

    void Stop()
    {
        // Stop runs from Finish and again from the destructor. The flag removes the filter and
        // restores the cursor only once, so the override cursor stack stays balanced.
        if (!active)
            return;
        active = false;
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!active || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBar*>(widget))
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const DWORD id = HelpIdOfWindow(CWnd::FromWidget(widget));
            mode->Finish(id);
            return true;
        }
        // The release and double click that follow a swallowed press are dropped too, so the
        // clicked widget never sees half a click.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                mode->Finish(0);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

ContextHelpMode::ContextHelpMode(CFrameWnd*) : m_filter(std::make_unique<Filter>(this)) {}

ContextHelpMode::~ContextHelpMode() = default;

bool ContextHelpMode::Active() const
{
    return m_filter && m_filter->active;
}

void ContextHelpMode::Finish(DWORD helpId)
{
    if (!Active())
        return;
    // The filter is stopped before WinHelp runs, so events in the help window it opens are not
    // caught by the mode.
    m_filter->Stop();
    if (helpId)
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(helpId, HELP_CONTEXT);
}

} // namespace pellix::ui
