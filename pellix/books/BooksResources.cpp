// The own-book and recycle-bin panes' resources: their templates, strings and the arrows of the
// chapter moves (our own drawings).
#include "core/DialogLayout.h"
#include "pellix/app/PellixModule.h"
#include "pellix/books/BookView.h"
#include "pellix/books/TexteEditView.h"
#include "pellix/books/TrashFormView.h"
#include "platform/ui/IconResource.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using pellix::core::Button;
using pellix::core::Item;
using pellix::core::kChild;
using pellix::core::Label;
using pellix::core::MakeDialogTemplate;
using pellix::ui::DialogTemplate;

// Every pane form is a child control placed inside its pane.
constexpr DWORD kFormStyle = WS_CHILD | DS_CONTROL;
// Style shared by the lists: report view, with the selection still shown while the list has no
// focus; each template adds its own extras.
constexpr DWORD kList = kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;

DialogTemplate OwnTextsTemplate()
{
    // The buttons above the list: the list grows with the pane down to its bottom.
    using V = CTexteEditView;
    // Labels take text, x, y, width, height and then an optional id. Buttons take text, id and
    // then the rectangle. Items take class, text, id, rectangle and style.
    return MakeDialogTemplate(kFormStyle, 400, 260, nullptr, {
        Label("Eigene Lesetexte", 10, 6, 300, 26, V::kHeading),
        Label("Hier verwalten Sie Ihre eigenen Bücher. Ein Buchtitel lässt sich in der Liste umbenennen.",
              10, 34, 380, 10),
        Button("Neues Buch anlegen", V::kNewBook, 10, 48, 90, 16),
        Button("Buch löschen", V::kDeleteBook, 106, 48, 90, 16),
        Item("SysListView32", nullptr, V::kBookList, 10, 70, 380, 180, kList | LVS_SINGLESEL | LVS_EDITLABELS),
    });
}

DialogTemplate BookTemplate()
{
    using V = CBookView;
    // The title is read-only here. The description accepts Return, so Enter starts a new line
    // instead of acting on the form.
    return MakeDialogTemplate(kFormStyle, 420, 290, nullptr, {
        Label("Buch", 10, 6, 300, 26, V::kHeading),
        Label("Buchtitel", 10, 36, 120, 14, V::kTitleLabel),
        Item("EDIT", nullptr, V::kTitle, 135, 36, 250, 14, kChild | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL),
        Label("Buchbeschreibung", 10, 56, 120, 14, V::kDescriptionLabel),
        Item("EDIT", nullptr, V::kDescription, 135, 56, 250, 28,
             kChild | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN),
        Button("Kapitel hinzufügen", V::kAddChapter, 10, 92, 90, 16),
        Button("Kapitel bearbeiten", V::kEditChapter, 106, 92, 90, 16),
        Button("Kapitel löschen", V::kDeleteChapter, 202, 92, 90, 16),
        Item("BUTTON", "auf", V::kUp, 310, 90, 20, 20, kChild | WS_TABSTOP | BS_OWNERDRAW),
        Item("BUTTON", "ab", V::kDown, 334, 90, 20, 20, kChild | WS_TABSTOP | BS_OWNERDRAW),
        Item("SysListView32", nullptr, V::kChapterList, 10, 116, 400, 164, kList | LVS_SINGLESEL),
    });
}

DialogTemplate TrashTemplate()
{
    using V = CTrashFormView;
    return MakeDialogTemplate(kFormStyle, 420, 260, nullptr, {
        Label("Gelöschte Objekte", 10, 6, 300, 26, V::kHeading),
        Button("endgültig löschen", V::kDelete, 10, 36, 90, 16),
        Button("wiederherstellen", V::kRestore, 106, 36, 90, 16),
        Button("alles endgültig löschen", V::kEmpty, 202, 36, 100, 16),
        Item("SysListView32", nullptr, V::kList, 10, 58, 400, 192, kList),
    });
}

// --- Icons

QImage Arrow(int size, bool up)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 32-unit grid scaled to the size: at 16 pixels every coordinate is halved.
    p.scale(size / 32.0, size / 32.0);
    QPainterPath arrow;
    // The tip is at (16,3), the head spans x 3 to 29 at y 17, and the shaft runs from x 11 to 21
    // down to y 29.
    arrow.moveTo(16, 3);
    arrow.lineTo(29, 17);
    arrow.lineTo(21, 17);
    arrow.lineTo(21, 29);
    arrow.lineTo(11, 29);
    arrow.lineTo(11, 17);
    arrow.lineTo(3, 17);
    arrow.closeSubpath();
    if (!up) {
        // Mirrors the up arrow: y becomes 32 - y, so the tip lands at y 29. This is applied after
        // the size scale and combines with it.
        p.translate(0, 32);
        p.scale(1, -1);
    }
    p.setPen(QPen(QColor(30, 90, 40), 1.5));
    p.setBrush(QColor(70, 170, 80));
    p.drawPath(arrow);
    return image;
}

// A static object, so the registrations happen during static initialisation, before any of these
// panes is created.
const struct BooksResources {
    BooksResources()
    {
        const HINSTANCE module = pellix::ProgramResources();
        // The chapter and word-list icons (261, 262, 255) and the column titles "Kapitel",
        // "Wörter" and "Buchtitel" come with the book tree and the list editor.
        pellix::AddStrings(module, {
            // The editor's own questions that its module does not carry.
            {22002, "Soll dieses Buch wirklich gelöscht werden?"},
            {22003, "Soll dieses Kapitel wirklich gelöscht werden?"},
            {22126, "Texte bearbeiten"},
            {5070, "Buchbeschreibung"},
            {61211, "Name"},
            {61212, "Löschdatum"},
            {61213, "Typ"},
            {61214, "Ursprung"},
            {61217, "Beschreibung"},
            {61219, "Markieren Sie das zu löschende Buch"},
            {61220, "Buchvorlage"},
            {61221, "Kapitelvorlage"},
            {61222, "Wählen Sie das Kapitel aus, das Sie löschen wollen."},
            {61242, "Wählen Sie das Kapitel aus, das Sie bearbeiten wollen."},
            {61246, "Wortliste"},
            {61249, "Wollen Sie die ausgewählten Objekte wiederherstellen?"},
            {61250, "Eigene Lesetexte.bsd"},
            {61251, "In diesem Ordner existiert bereits ein Objekt mit diesem Namen. Soll es ersetzt werden?"},
            {61260, "Ungültiger Name"},
            {61264, "Markieren Sie die Objekte, die Sie löschen wollen."},
            {61265, "Konnte Buch nicht umbenennen."},
            {61289, "Wiederherstellen fehlgeschlagen."},
            {61569, "Texte können momentan nicht bearbeitet werden,\nda sie von <user> am Rechner <system> zur "
                    "Bearbeitung geöffnet sind."},
        });
        // Each template is registered under its view's IDD, the id the form view is created from.
        pellix::ui::RegisterDialogTemplate(module, CTexteEditView::IDD, OwnTextsTemplate());
        pellix::ui::RegisterDialogTemplate(module, CBookView::IDD, BookTemplate());
        pellix::ui::RegisterDialogTemplate(module, CTrashFormView::IDD, TrashTemplate());
        // Each arrow icon carries a 32- and a 16-pixel image.
        pellix::ui::AddIconResource(module, CBookView::kIconUp, {Arrow(32, true), Arrow(16, true)});
        pellix::ui::AddIconResource(module, CBookView::kIconDown, {Arrow(32, false), Arrow(16, false)});
    }
} registrar;

} // namespace
