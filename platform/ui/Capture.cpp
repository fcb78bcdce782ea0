/*
 * Releases the widget that holds the mouse grab; FALSE when no widget holds it.
 */
#include "platform/ui/Capture.h"

#include <QWidget>

BOOL ReleaseCapture()
{
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
        return TRUE;
    }
    return FALSE;
}
