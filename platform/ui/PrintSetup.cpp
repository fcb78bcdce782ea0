/*
 * Keeps one printer setup (printer name, output file, format, page layout) in a static optional.
 * RememberPrinterSetup overwrites it, ApplyPrinterSetup copies it onto a printer, as
 * CPrintDialog's constructor does, and ForgetPrinterSetup clears it so that new printers keep
 * their defaults.
 */
#include "platform/ui/PrintSetup.h"

#include <QPageLayout>
#include <QPrinter>

#include <optional>

namespace pellix::ui {

namespace {

struct Setup {
    QString printerName;
    QString outputFileName;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QPageLayout layout;
};

// User-interface thread only, as the dialogs that make and use it.
std::optional<Setup>& Kept()
{
    static std::optional<Setup> kept;
    return kept;
}

} // namespace

void RememberPrinterSetup(const QPrinter& printer)
{
    Kept() = Setup{printer.printerName(), printer.outputFileName(), printer.outputFormat(), printer.pageLayout()};
}

void ApplyPrinterSetup(QPrinter& printer)
{
    const auto& s = Kept();
    if (!s)
        return;
    printer.setOutputFormat(s->format);
    // The name is applied only for native output, so a PDF setup leaves the printer's own name in
    // place.
    if (s->format == QPrinter::NativeFormat && !s->printerName.isEmpty())
        printer.setPrinterName(s->printerName);
    printer.setOutputFileName(s->outputFileName);
    printer.setPageLayout(s->layout);
}

void ForgetPrinterSetup()
{
    Kept().reset();
}

} // namespace pellix::ui
