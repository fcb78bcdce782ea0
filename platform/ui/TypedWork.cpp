#include "platform/ui/TypedWork.h"

#include "platform/base/Codepage.h"
#include "platform/base/FileBeside.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Paths.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/WinApp.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace pellix::ui {
namespace {

struct Entry {
    TypedWorkHolder* holder;
    std::weak_ptr<const bool> alive;
};

std::vector<Entry>& Holders()
{
    static std::vector<Entry> holders;
    return holders;
}

// The end's file and what it holds so far.
struct EndFile {
    std::string folder;
    std::string path;
    std::vector<std::string> pieces; // UTF-8
};

EndFile& TheEndFile()
{
    static EndFile file;
    return file;
}

constexpr const char* kUntold = ".untold"; // paths not named yet, one a line

CString Caption()
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pszAppName ? CString(app->m_pszAppName) : CString();
}

bool MakeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Typed work is the user's own: nobody else reads it.
    return !error && ::chmod(folder.c_str(), 0700) == 0;
}

std::string Add(const std::string& piece)
{
    EndFile& file = TheEndFile();
    const std::string folder = KeptTypedWorkFolder();
    if (file.folder != folder)
        file = EndFile{folder, {}, {}}; // another user's data folder (a test's): its own file
    if (piece.empty() || std::find(file.pieces.begin(), file.pieces.end(), piece) != file.pieces.end())
        return file.path;
    if (!MakeFolder(folder))
        return {};
    const bool first = file.path.empty();
    if (first) {
        const std::string stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")).toStdString();
        std::string path = folder + "/Eingaben " + stamp + ".txt";
        for (int n = 2; std::filesystem::exists(path); ++n)
            path = folder + "/Eingaben " + stamp + " (" + std::to_string(n) + ").txt";
        file.path = path;
    }
    file.pieces.push_back(piece);
    std::string all;
    for (const std::string& p : file.pieces)
        all += (all.empty() ? "" : "\n\n") + p;
    if (pellix::WriteKeptFile(file.path, all + "\n") != 0) {
        file.pieces.pop_back();
        if (first)
            file.path.clear();
        return {};
    }
    if (first) {
        std::ofstream untold(folder + "/" + kUntold, std::ios::app);
        untold << file.path << '\n';
    }
    return file.path;
}

std::string Lines(const CString& cp1252)
{
    std::string text = pellix::Cp1252ToUtf8(cp1252.View());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

TypedWorkHolder::TypedWorkHolder()
{
    Holders().push_back({this, m_alive});
}

TypedWorkHolder::~TypedWorkHolder()
{
    m_alive.reset();
    auto& holders = Holders();
    std::erase_if(holders, [this](const Entry& e) { return e.holder == this; });
}

bool AskDiscardTypedWork(CWnd* owner, const CString& question, const CString& caption)
{
    if (SessionEnding())
        return true;
    // The dialog base has asked already for the Cancel that runs now.
    if (auto* dialog = dynamic_cast<CDialog*>(owner); dialog && dialog->DiscardConfirmed())
        return true;
    const CString text = pellix::Translated(
        question.IsEmpty() ? pellix::FromUtf8("Beim Abbrechen gehen Ihre Eingaben verloren.\n\n"
                                              "Möchten Sie Ihre Eingaben verwerfen?")
                           : question);
    return ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text,
                        caption.IsEmpty() ? Caption() : pellix::Translated(caption),
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::string KeepAllTypedWork()
{
    // A copy: a holder asked may end others (or itself) in its answer; each is checked first.
    const std::vector<Entry> holders = Holders();
    std::string path;
    for (const Entry& e : holders) {
        if (e.alive.expired() || !e.holder->TypedChanges())
            continue;
        const CString text = e.holder->TypedWorkText();
        if (e.alive.expired())
            continue;
        if (std::string written = Add(Lines(text)); !written.empty())
            path = written;
    }
    return path;
}

std::string KeepTypedWorkAtEnd(const CString& text)
{
    return Add(Lines(text));
}

std::string KeptTypedWorkFolder()
{
    return pellix::paths::AppDataDir() + "/Kept";
}

void NameKeptTypedWork()
{
    const std::string list = KeptTypedWorkFolder() + "/" + kUntold;
    std::ifstream in(list);
    if (!in)
        return;
    std::vector<std::string> paths;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && std::filesystem::exists(line))
            paths.push_back(line);
    in.close();
    std::error_code error;
    std::filesystem::remove(list, error); // told once
    if (paths.empty())
        return;
    CString text = pellix::Translated(pellix::FromUtf8(
        "Beim letzten Ende des Programms waren Eingaben nicht gespeichert. Sie wurden in diese Datei geschrieben:"));
    for (const std::string& p : paths)
        text += "\n\n" + pellix::FromUtf8(p);
    ::MessageBox(nullptr, text, Caption(), MB_OK | MB_ICONINFORMATION);
}

} // namespace pellix::ui
