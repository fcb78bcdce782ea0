/*
 * Shows a modal Qt dialog that lists the given profile file names, greys out those marked in use,
 * optionally adds a field for a new name, and returns what the learner confirmed once exec
 * returns. The widgets are children of the stack-held dialog, so they go with it when the function
 * returns.
 */
#include "outside/servane/LogonDialog.h"

#include "outside/servane/Texts.h"
#include "platform/base/Codepage.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace servane {

std::optional<std::string> ChooseProfile(const std::vector<ProfileEntry>& entries, bool allowNew,
                                         const std::string& notice)
{
    QDialog dialog;
    dialog.setObjectName("servaneLogon");
    dialog.setWindowTitle(QText("Anmeldung"));
    auto* layout = new QVBoxLayout(&dialog);
    // The notice arrives in Windows-1252 and is converted to UTF-8 before Qt sees it; it is shown
    // bold above the list only when not empty.
    if (!notice.empty()) {
        auto* label = new QLabel(QString::fromStdString(pellix::Cp1252ToUtf8(notice)), &dialog);
        label->setObjectName("notice");
        label->setWordWrap(true);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        layout->addWidget(label);
    }
    layout->addWidget(new QLabel(QText("Profil wählen:"), &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName("profiles");
    const QString inUse = QText("(in Benutzung)");
    for (const ProfileEntry& e : entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.fileName) + (e.inUse ? " " + inUse : QString()));
        // The shown text may carry the in-use suffix, so the bare file name is kept under
        // Qt::UserRole and read back from there.
        item->setData(Qt::UserRole, QString::fromStdString(e.fileName));
        if (e.inUse)
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        list->addItem(item);
    }
    layout->addWidget(list);
    // Stays null without allowNew, which the typed-name check after exec relies on.
    QLineEdit* newName = nullptr;
    if (allowNew) {
        layout->addWidget(new QLabel(QText("Oder neues Profil:"), &dialog));
        newName = new QLineEdit(&dialog);
        newName->setObjectName("newName");
        layout->addWidget(newName);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // A typed name wins over any selection; whitespace alone counts as nothing typed.
    if (newName && !newName->text().trimmed().isEmpty())
        return newName->text().trimmed().toStdString();
    // Only the learner's own choice counts: the list's current row is where the focus happens to
    // rest (the first free profile once the list has the focus), and logging on there would make
    // this station another learner.
    for (QListWidgetItem* item : list->selectedItems())
        if (item->flags() & Qt::ItemIsEnabled)
            return item->data(Qt::UserRole).toString().toStdString();
    return std::string();
}

} // namespace servane
