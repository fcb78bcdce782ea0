// Dropped files: a window that accepts them gets WM_DROPFILES with the local paths; any other
// drop is refused; a drop the window does not finish is freed after its message.
#include "platform/ui/DropFiles.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DropWnd : public CWnd {
public:
    std::vector<std::string> paths;
    HDROP last = nullptr;
    bool finish = true;
    afx_msg void OnDropFiles(HDROP drop)
    {
        last = drop;
        const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::string path(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
            DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size()));
            path.pop_back();
            paths.push_back(path);
        }
        if (finish)
            DragFinish(drop);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DropWnd, CWnd)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

// Drags the urls over the window and drops them; whether the window took the drag.
bool DragAndDrop(QWidget* widget, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(QPointF(5, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return enter.isAccepted();
}

TEST(DropFiles, LocalFilesArriveAsWmDropFiles)
{
    DropWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "drop", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    w.DragAcceptFiles();
    EXPECT_TRUE(DragAndDrop(w.GetWidget(), {QUrl::fromLocalFile("/tmp/Gr\u00fc\u00dfe.txt"), QUrl::fromLocalFile("/tmp/b")}));
    EXPECT_EQ(w.paths, (std::vector<std::string>{"/tmp/Gr\xFC\xDF" "e.txt", "/tmp/b"}));

    // A short buffer gets the path cut and terminated.
    const HDROP drop = pellix::ui::MakeDrop({"/tmp/abcdef"}, POINT{1, 2});
    char buffer[5];
    EXPECT_EQ(DragQueryFile(drop, 0, buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "/tmp");
    POINT at{};
    EXPECT_TRUE(DragQueryPoint(drop, &at));
    EXPECT_EQ(at.y, 2);
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 0u) << "a finished drop reads as empty";
}

TEST(DropFiles, OtherDropsAreRefusedAndUnfinishedOnesFreed)
{
    DropWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "drop", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    w.DragAcceptFiles();
    EXPECT_FALSE(DragAndDrop(w.GetWidget(), {QUrl("https://example.org/a.txt")}));
    EXPECT_FALSE(DragAndDrop(w.GetWidget(), {QUrl::fromLocalFile("/tmp/a"), QUrl("https://example.org/a.txt")}));
    EXPECT_TRUE(w.paths.empty());

    w.finish = false;
    DragAndDrop(w.GetWidget(), {QUrl::fromLocalFile("/tmp/a")});
    EXPECT_EQ(w.paths.size(), 1u);
    EXPECT_FALSE(pellix::ui::IsDropAlive(w.last));
}

} // namespace
