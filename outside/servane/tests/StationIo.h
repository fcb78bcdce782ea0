#pragma once
// What the test stations (servane_station, servane_frame_station) share: their line protocol on
// stdin and stdout, and the answer to servane's logon dialog.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace servane_testing {

inline void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A command line's tab-separated fields.
inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

// Hands each line of stdin, split into its fields, to `command`; calls `end` when stdin ends.
class CommandInput {
public:
    CommandInput(std::function<void(const std::vector<std::string>&)> command, std::function<void()> end)
        : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this, command, end] {
            char chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                m_notifier.setEnabled(false);
                end();
                return;
            }
            m_pending.append(chunk, static_cast<size_t>(n));
            for (size_t eol; (eol = m_pending.find('\n')) != std::string::npos;) {
                const std::string line = m_pending.substr(0, eol);
                m_pending.erase(0, eol + 1);
                command(Fields(line));
            }
        });
    }

private:
    QSocketNotifier m_notifier;
    std::string m_pending;
};

// Calls `then` once `ready` holds, looking each time the event loop comes round (modal loops
// included): the stations wait for windows to appear, never for a time.
template <typename Ready, typename Then>
void WhenReady(Ready ready, Then then)
{
    auto* timer = new QTimer(QCoreApplication::instance()); // one never satisfied goes with the application
    QObject::connect(timer, &QTimer::timeout, [timer, ready, then] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start(10);
}

// The answers of one logon, until the next logon's or StopAnsweringLogon.
inline int& LogonAnswersInForce()
{
    static int generation = 0;
    return generation;
}

// Answers the logon dialogs to come, one pick each from `picks` ("Anna|Ben": Anna the first time,
// Ben when the dialog asks again): lists what a dialog shows ("notice <why it asks again>",
// "newname <0|1>", "item <text> <0|1 selectable>"), then picks the entry, or types the pick as a
// new name when it is no entry, or cancels for "-" and once the picks are used up. A pick
// "@<file>" answers nothing until that file exists, then goes on with the next. Other dialogs are
// left alone.
inline void AnswerLogonDialog(const std::string& picks)
{
    const int generation = ++LogonAnswersInForce();
    auto left = std::make_shared<std::string>(picks);
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer, generation, left] {
        if (generation != LogonAnswersInForce()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "servaneLogon" || dialog->property("answered").toBool())
            return;
        if ((*left)[0] == '@') {
            const size_t end = left->find('|');
            if (::access(left->substr(1, end - 1).c_str(), F_OK) != 0)
                return;
            *left = end == std::string::npos ? std::string("-") : left->substr(end + 1);
        }
        dialog->setProperty("answered", true);
        const size_t bar = left->find('|');
        const std::string pick = left->substr(0, bar);
        *left = bar == std::string::npos ? std::string("-") : left->substr(bar + 1);
        auto* list = dialog->findChild<QListWidget*>("profiles");
        auto* newName = dialog->findChild<QLineEdit*>("newName");
        if (auto* notice = dialog->findChild<QLabel*>("notice"))
            Say("notice " + notice->text().toStdString());
        Say(std::string("newname ") + (newName ? "1" : "0"));
        bool picked = false;
        for (int i = 0; list && i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const bool selectable = item->flags() & Qt::ItemIsEnabled;
            Say("item " + item->text().toStdString() + " " + (selectable ? "1" : "0"));
            if (selectable && item->data(Qt::UserRole).toString().toStdString() == pick) {
                list->setCurrentItem(item);
                picked = true;
            }
        }
        if (pick == "-") {
            dialog->reject();
            return;
        }
        if (!picked && newName)
            newName->setText(QString::fromStdString(pick));
        dialog->accept();
    });
    timer->start(10);
}

inline void StopAnsweringLogon()
{
    ++LogonAnswersInForce();
}

} // namespace servane_testing
