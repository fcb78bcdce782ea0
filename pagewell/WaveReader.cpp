/*
 * Turns sound-output callbacks into messages posted to the review panel. The panel handle is
 * loaded again for each report, so a handle set or cleared from another thread applies from the
 * next callback on.
 */
#include "pagewell/WaveReader.h"

#include "platform/ui/Wnd.h"

namespace {
constexpr UINT kPanelNotify = WM_USER + 12;
}

void CWaveReader::Report(WPARAM code, LPARAM value)
{
    if (HWND panel = m_hNotify.load())
        ::PostMessage(panel, kPanelNotify, code, value);
}

void CWaveReader::HandleWomClose()
{
    Report(CodeClosed, 0);
}

void CWaveReader::HandleWomOpen()
{
    Report(CodeOpened, 0);
}

void CWaveReader::HandleWomDone(WAVEHDR* header)
{
    // The play position is read before the base class handles the finished block.
    Report(CodePosition, static_cast<LPARAM>(GetPlayPosition()));
    CWaveWithTags::HandleWomDone(header);
}

void CWaveReader::NoData()
{
    CWaveWithTags::NoData();
    Report(CodeNoData, 0);
}
