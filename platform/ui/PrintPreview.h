#pragma once
// Print preview: CView::OnFilePrintPreview (57609) runs the view's print protocol (OnPreparePrinting
// with m_bPreview set, then OnBeginPrinting, OnPrepareDC and OnPrint per page, OnEndPrinting) into
// Qt's preview dialog. The dialog asks for the pages again whenever it redraws, and its print
// button prints them on the printer chosen there; the view keeps its CPrintInfo across those runs.
// Closing the dialog returns to the view.
#include <QWidget>

#include <functional>

class QPrinter;

namespace pellix::ui {

// Shows the pages `paint` draws onto a printer. The default runs QPrintPreviewDialog modally over
// `owner`; tests put in one that drives the page production without a dialog.
using PreviewRunner = std::function<void(QWidget* owner, QPrinter* printer, const std::function<void(QPrinter*)>& paint)>;
// Returns the runner in place before; an empty runner puts the dialog back.
PreviewRunner SetPreviewRunner(PreviewRunner runner);

} // namespace pellix::ui
