#include "platform/ui/PrintPreview.h"

#include "platform/base/MessageSink.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Print.h"
#include "platform/ui/WndPrivate_p.h"

#include <QChildEvent>
#include <QLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace pellix::ui {
namespace {

// The preview makes its print dialog itself when its print button is pressed: the file that
// dialog proposes is put in once the dialog is made and polished for showing.
class ProposeInPrintDialog : public QObject {
public:
    explicit ProposeInPrintDialog(const QPrinter& printer) : m_printer(printer) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished)
            if (auto* dialog = qobject_cast<QPrintDialog*>(static_cast<QChildEvent*>(event)->child()))
                ProposeFileIn(*dialog, m_printer);
        return QObject::eventFilter(watched, event);
    }

private:
    const QPrinter& m_printer;
};

// Qt opens the preview at most two thirds of the screen wide: on a 1024-pixel screen that is
// narrower than its tool bar, and the print button waits behind the bar's extension arrow. When
// the dialog is about to show, with the size Qt gave it, it is widened; the dialog then centres
// itself on its owner as it would have.
class WidenToToolBar : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_done)
            if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(watched)) {
                m_done = true;
                Widen(*dialog);
            }
        return QObject::eventFilter(watched, event);
    }

private:
    static void Widen(QPrintPreviewDialog& dlg)
    {
        const QToolBar* bar = dlg.findChild<QToolBar*>();
        const QScreen* screen = dlg.screen();
        if (!bar || !screen)
            return;
        const QRect room = screen->availableGeometry();
        int wanted = bar->sizeHint().width();
        if (const QLayout* layout = dlg.layout())
            wanted += layout->contentsMargins().left() + layout->contentsMargins().right();
        wanted = std::min(wanted, room.width());
        if (dlg.width() < wanted)
            dlg.resize(wanted, dlg.height());
    }

    bool m_done = false;
};

void RunDialog(QWidget* owner, QPrinter* printer, const std::function<void(QPrinter*)>& paint)
{
    pellix::ModalScope modal;
    QPrintPreviewDialog dlg(printer, owner);
    ProposeInPrintDialog propose(*printer);
    dlg.installEventFilter(&propose);
    WidenToToolBar widen;
    dlg.installEventFilter(&widen);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&paint](QPrinter* p) { paint(p); });
    dlg.exec();
}

PreviewRunner& Runner()
{
    static PreviewRunner runner;
    return runner;
}

} // namespace

PreviewRunner SetPreviewRunner(PreviewRunner runner)
{
    return std::exchange(Runner(), std::move(runner));
}

} // namespace pellix::ui

void CView::OnFilePrintPreview()
{
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    // The dialog's loop runs messages: the view may go while it is open, and then draws no more.
    auto alive = Private()->Alive();
    auto paint = [this, &info, alive](QPrinter* printer) {
        if (!alive.expired())
            PrintTo(printer, &info);
    };
    const pellix::ui::PreviewRunner& runner = pellix::ui::Runner();
    if (runner)
        runner(GetWidget(), info.m_pPD->Printer(), paint);
    else
        pellix::ui::RunDialog(GetWidget(), info.m_pPD->Printer(), paint);
    pellix::ui::RememberPrintFolder(*info.m_pPD->Printer());
}
