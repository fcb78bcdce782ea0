// CComboBoxEx: a QComboBox whose items carry their image indices, indent and lParam in item
// roles, and whose image list rides on the widget (a dialog may take the box over).
#include "platform/ui/ComboBoxEx.h"

#include "platform/ui/Controls_p.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/WndPrivate_p.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace pellix::ui;
using namespace pellix::ui::controls_detail;

IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)

namespace {

// Roles for an item's image index, selected image index and indent; the lParam is kept in
// kDataRole.
const int kImageRole = Qt::UserRole + 3;
const int kSelImageRole = Qt::UserRole + 4;
const int kIndentRole = Qt::UserRole + 5;

class ComboExWidget final : public Hooked<QComboBox> {
public:
    using Hooked<QComboBox>::Hooked;
    // Borrowed from whoever called SetImageList; null shows no icons.
    CImageList* images = nullptr;

    // The chosen item shows its selected image, the others their image.
    void ShowImages()
    {
        shownFor = currentIndex();
        for (int i = 0; i < count(); ++i) {
            // The chosen item reads kSelImageRole and the others read kImageRole. Example: iImage
            // 3 and iSelectedImage 4 show picture 4 while the item is chosen and picture 3
            // otherwise.
            const int image = itemData(i, i == currentIndex() ? kSelImageRole : kImageRole).toInt();
            const QImage img = images ? images->Image(image) : QImage();
            setItemIcon(i, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
        }
        if (images)
            setIconSize(QSize(images->GetIconSize().cx, images->GetIconSize().cy));
    }

protected:
    // SetCurSel changes the choice without signals: the images follow when the box is drawn.
    void paintEvent(QPaintEvent* e) override
    {
        if (shownFor != currentIndex()) {
            // Signals are blocked while the icons change, so a paint never sends a change notice.
            QSignalBlocker quiet(this);
            ShowImages();
        }
        Hooked<QComboBox>::paintEvent(e);
    }

private:
    // The index whose icons were last set; -1 makes the first paint set them.
    int shownFor = -1;
};

ComboExWidget* BoxOf(const CWnd* w)
{
    // Null when the window's widget is not a ComboExWidget.
    return dynamic_cast<ComboExWidget*>(w->GetWidget());
}

// Copies only the fields the mask names and leaves the others as they are, so SetItem can change a
// single field.
void Apply(ComboExWidget* c, int i, const COMBOBOXEXITEM& it)
{
    if (it.mask & CBEIF_TEXT)
        c->setItemText(i, ToQt(it.pszText ? it.pszText : ""));
    if (it.mask & CBEIF_IMAGE)
        c->setItemData(i, it.iImage, kImageRole);
    if (it.mask & CBEIF_SELECTEDIMAGE)
        c->setItemData(i, it.iSelectedImage, kSelImageRole);
    if (it.mask & CBEIF_INDENT)
        c->setItemData(i, it.iIndent, kIndentRole);
    if (it.mask & CBEIF_LPARAM)
        c->setItemData(i, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(it.lParam)), kDataRole);
}

} // namespace

BOOL CComboBoxEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("ComboBoxEx32", nullptr, dwStyle, rect, pParentWnd, nID);
}

QWidget* CComboBoxEx::CreateWidget(LPCSTR, DWORD dwStyle, QWidget* parent)
{
    Private()->plain = false;
    auto* c = new ComboExWidget(parent);
    // The low two style bits choose the box type; every type except CBS_DROPDOWNLIST gets an
    // editable box.
    c->setEditable((dwStyle & 0x3) != CBS_DROPDOWNLIST);
    // Typed text never adds items; items come only from InsertItem.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void CComboBoxEx::OnWidgetCreated()
{
    CComboBox::OnWidgetCreated();
    if (ComboExWidget* c = BoxOf(this))
        QObject::connect(c, &QComboBox::currentIndexChanged, c, [c](int) { c->ShowImages(); });
}

int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* p)
{
    ComboExWidget* c = BoxOf(this);
    if (!c || !p)
        return -1;
    const int n = c->count();
    // Any index outside 0..count appends: with 3 items, iItem -1 or 7 inserts at 3.
    const int at = (p->iItem < 0 || p->iItem > n) ? n : static_cast<int>(p->iItem);
    {
        Quiet q(c);
        c->insertItem(at, QString());
        // Every role is set to 0 first, so a field the mask leaves out reads as 0 later.
        c->setItemData(at, QVariant::fromValue<qulonglong>(0), kDataRole);
        c->setItemData(at, 0, kImageRole);
        c->setItemData(at, 0, kSelImageRole);
        c->setItemData(at, 0, kIndentRole);
        Apply(c, at, *p);
        c->ShowImages();
    }
    return at;
}

int CComboBoxEx::DeleteItem(int iIndex)
{
    ComboExWidget* c = BoxOf(this);
    if (!c || iIndex < 0 || iIndex >= c->count())
        return CB_ERR;
    // The notice is filled before the removal, while the item's lParam can still be read.
    NMCOMBOBOXEX nm{};
    nm.hdr.code = CBEN_DELETEITEM;
    nm.ceItem.mask = CBEIF_LPARAM;
    nm.ceItem.iItem = iIndex;
    nm.ceItem.lParam = static_cast<LPARAM>(c->itemData(iIndex, kDataRole).toULongLong());
    {
        Quiet q(c);
        c->removeItem(iIndex);
        c->ShowImages();
    }
    // After the removal: the parent frees the item's data and may change the box in its answer.
    const int left = c->count();
    NotifyParentNm(&nm.hdr);
    // The count was taken before the notice, so the return value is the count just after this
    // removal, whatever the parent's answer did.
    return left;
}

// The loop stops on CB_ERR, so a delete that fails cannot make it run forever.
void CComboBoxEx::ResetContent()
{
    // From the end, so each notice names an index that was valid when its item went.
    while (GetCount() > 0)
        if (DeleteItem(GetCount() - 1) == CB_ERR)
            break;
}

BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* p) const
{
    ComboExWidget* c = BoxOf(this);
    if (!c || !p || p->iItem < 0 || p->iItem >= c->count())
        return FALSE;
    const int i = static_cast<int>(p->iItem);
    if ((p->mask & CBEIF_TEXT) && p->pszText && p->cchTextMax > 0) {
        const CString text = FromQt(c->itemText(i));
        // Copies at most cchTextMax - 1 bytes and always terminates: with cchTextMax 4 and the
        // text "Hello", pszText gets "Hel".
        const size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(p->cchTextMax - 1));
        std::memcpy(p->pszText, text.GetString(), n);
        p->pszText[n] = '\0';
    }
    if (p->mask & CBEIF_IMAGE)
        p->iImage = c->itemData(i, kImageRole).toInt();
    if (p->mask & CBEIF_SELECTEDIMAGE)
        p->iSelectedImage = c->itemData(i, kSelImageRole).toInt();
    if (p->mask & CBEIF_INDENT)
        p->iIndent = c->itemData(i, kIndentRole).toInt();
    if (p->mask & CBEIF_LPARAM)
        p->lParam = static_cast<LPARAM>(c->itemData(i, kDataRole).toULongLong());
    return TRUE;
}

BOOL CComboBoxEx::SetItem(const COMBOBOXEXITEM* p)
{
    ComboExWidget* c = BoxOf(this);
    if (!c || !p || p->iItem < 0 || p->iItem >= c->count())
        return FALSE;
    Quiet q(c);
    Apply(c, static_cast<int>(p->iItem), *p);
    c->ShowImages();
    return TRUE;
}

CImageList* CComboBoxEx::SetImageList(CImageList* pImageList)
{
    ComboExWidget* c = BoxOf(this);
    if (!c)
        return nullptr;
    // The previous list is returned, not deleted.
    CImageList* old = std::exchange(c->images, pImageList);
    c->ShowImages();
    return old;
}

CImageList* CComboBoxEx::GetImageList() const
{
    ComboExWidget* c = BoxOf(this);
    return c ? c->images : nullptr;
}

LRESULT CComboBoxEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The A messages carry the item in lParam and return what the member returns; a BOOL result
    // comes back as 0 or 1.
    case CBEM_INSERTITEMA: return InsertItem(reinterpret_cast<const COMBOBOXEXITEM*>(lParam));
    case CBEM_GETITEMA: return GetItem(reinterpret_cast<COMBOBOXEXITEM*>(lParam));
    case CBEM_SETITEMA: return SetItem(reinterpret_cast<const COMBOBOXEXITEM*>(lParam));
    case CBEM_DELETEITEM: return DeleteItem(static_cast<int>(wParam));
    // The handle is turned into its CImageList, and the previous list goes back as the LRESULT.
    case CBEM_SETIMAGELIST: return reinterpret_cast<LRESULT>(SetImageList(CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(lParam))));
    case WM_DESTROY:
        // The items go with the window, each reported so that its data can be freed.
        ResetContent();
        break;
    default: break;
    }
    // WM_DESTROY and the messages not handled above go on to CComboBox's default handling.
    return CComboBox::DefWindowProc(message, wParam, lParam);
}
