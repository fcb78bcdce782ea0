#pragma once
// The printer chosen with the print-setup command (57606) stays for the rest of the run: every
// print dialog and direct print starts from it. Nothing is stored between runs.
class QPrinter;

namespace pellix::ui {
// Keeps the printer's name, output file and format, orientation and page size.
void RememberPrinterSetup(const QPrinter& printer);
// Puts the kept choice on a new printer; nothing before a setup was made.
void ApplyPrinterSetup(QPrinter& printer);
// Forgets the choice (tests).
void ForgetPrinterSetup();
} // namespace pellix::ui
