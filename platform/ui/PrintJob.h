#pragma once
// A print job driven page by page on a printer device context (one attached to a QPrinter or
// another paged device): StartDoc, then StartPage ... EndPage for each page, then EndDoc, which
// finishes the document (for a PDF printer: writes the file).
#include "platform/ui/UiTypes.h"

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};
using DOCINFO = DOCINFOA;

// Each returns a positive value on success and 0 or less when the device is no paged device or
// the job is not in the matching state.
int StartDoc(HDC hdc, const DOCINFOA* lpdi);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
