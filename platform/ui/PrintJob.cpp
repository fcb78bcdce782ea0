/*
 * Tracks page-by-page print jobs by device context handle in a static map. StartDoc opens an entry
 * only for a context whose painter draws on a paged device and that has no job yet. StartPage and
 * EndPage alternate through the inPage flag. EndDoc removes the entry and releases the context's
 * target. A call out of this order returns 0 and changes nothing.
 */
#include "platform/ui/PrintJob.h"

#include "platform/base/Codepage.h"
#include "platform/ui/DC.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <map>

namespace {

struct Job {
    int pagesEnded = 0;
    bool inPage = false;
};

// Jobs by device context; a context runs one job at a time.
std::map<HDC, Job>& Jobs()
{
    static std::map<HDC, Job> jobs;
    return jobs;
}

QPagedPaintDevice* PagedDevice(HDC hdc)
{
    CDC* dc = CDC::FromHandle(hdc);
    QPainter* p = dc ? dc->Painter() : nullptr;
    // The cast gives null for a device that is not paged, so StartDoc and StartPage return 0
    // there.
    return p ? dynamic_cast<QPagedPaintDevice*>(p->device()) : nullptr;
}

} // namespace

int StartDoc(HDC hdc, const DOCINFOA* lpdi)
{
    QPagedPaintDevice* device = PagedDevice(hdc);
    if (!device || Jobs().count(hdc))
        return 0;
    if (auto* printer = dynamic_cast<QPrinter*>(device); printer && lpdi && lpdi->lpszDocName)
        printer->setDocName(QString::fromStdString(pellix::Cp1252ToUtf8(lpdi->lpszDocName)));
    Jobs()[hdc] = Job{};
    return 1;
}

int StartPage(HDC hdc)
{
    auto it = Jobs().find(hdc);
    QPagedPaintDevice* device = PagedDevice(hdc);
    // A second StartPage before its EndPage fails here.
    if (it == Jobs().end() || !device || it->second.inPage)
        return 0;
    // The device starts on its first page; every later page is a new one.
    if (it->second.pagesEnded > 0 && !device->newPage())
        return 0;
    it->second.inPage = true;
    return 1;
}

int EndPage(HDC hdc)
{
    auto it = Jobs().find(hdc);
    if (it == Jobs().end() || !it->second.inPage)
        return 0;
    it->second.inPage = false;
    // A nonzero count makes the next StartPage ask the device for a new page.
    ++it->second.pagesEnded;
    return 1;
}

int EndDoc(HDC hdc)
{
    auto it = Jobs().find(hdc);
    if (it == Jobs().end())
        return 0;
    Jobs().erase(it);
    if (CDC* dc = CDC::FromHandle(hdc))
        dc->ReleaseTarget();
    return 1;
}
