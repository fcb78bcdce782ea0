// What the start of a network station says about its administrator's set-up, and the step of
// the set-up (README "Network mode", pellix(1)) that does what is missing.
#include "core/classes/app/NetworkSetupCheck.h"
#include "core/tests/TestDir.h"
#include "platform/base/Codepage.h"
#include "platform/base/String.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each sentence names the administrator's step that does what is missing.
const std::string kRights = "(Schritt 12 der Einrichtung)";

// Converts each problem sentence from the code page 1252 CString to UTF-8, so it can be compared
// with the UTF-8 literals here, including "gehört".
std::vector<std::string> Texts(const std::vector<CString>& problems)
{
    std::vector<std::string> out;
    for (const CString& p : problems)
        out.push_back(pellix::Cp1252ToUtf8(p.View()));
    return out;
}

TEST(NetworkSetupCheck, SharedFoldersMustLetTheGroupWriteAndHandItOn)
{
    const fs::path dir = UniqueTestDir("netsetup");
    // Removing first clears anything left by an earlier run, so every folder is made fresh with
    // the modes below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string p = dir.string();
    struct Case {
        const char* name;
        ::mode_t mode; // 0: not made
        std::vector<std::string> problems;
    };
    // Expected sentences in their order. 02775 is group-writable with the set-group-ID bit and
    // reports nothing. 0775 lacks the set-group-ID bit, and 02755 lacks group write. 0700 lacks
    // both, which gives two sentences with the write problem first. A missing folder gets only the
    // step 11 sentence.
    const Case cases[] = {
        {"shared", 02775, {}},
        {"nogroupbit", 0775,
         {"Der Ordner " + p + "/nogroupbit gibt seine Gruppe nicht an neue Dateien weiter (chmod g+s). " + kRights}},
        {"groupreads", 02755,
         {"Die Gruppe des Ordners " + p + "/groupreads darf nicht darin schreiben (chmod g+w). " + kRights}},
        {"private", 0700,
         {"Die Gruppe des Ordners " + p + "/private darf nicht darin schreiben (chmod g+w). " + kRights,
          "Der Ordner " + p + "/private gibt seine Gruppe nicht an neue Dateien weiter (chmod g+s). " + kRights}},
        {"missing", 0, {"Den Ordner " + p + "/missing gibt es nicht. (Schritt 11 der Einrichtung)"}},
    };
    for (const Case& c : cases) {
        const fs::path folder = dir / c.name;
        if (c.mode) {
            fs::create_directory(folder);
            // chmod is applied after creation because the mode given at creation is cut by the
            // umask. The set-group-ID bit is set here explicitly.
            ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        }
        // The whole vector is compared, so both the wording and the order of the sentences count.
        EXPECT_EQ(Texts(pellix::core::SharedFolderProblems(CFileName(pellix::FromUtf8(folder.string())))), c.problems)
            << c.name;
    }

    // Whom the rights leave out: a folder this account may not write (checked by the kernel's own
    // rule, which root passes), one of a group it is not in (which only root can make).
    const fs::path other = dir / "other";
    fs::create_directory(other);
    // 02555 keeps the set-group-ID bit but gives write to no one. A non-root account therefore
    // gets the account-write and group-write sentences, and no hand-on sentence.
    ASSERT_EQ(::chmod(other.c_str(), 02555), 0);
    // Root passes the kernel's write check, so for root the folder is given to another group and
    // made 02775. Only the group-membership sentence is then expected.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(other.c_str(), 0, 54321), 0);
        ASSERT_EQ(::chmod(other.c_str(), 02775), 0);
        EXPECT_EQ(Texts(pellix::core::SharedFolderProblems(CFileName(pellix::FromUtf8(other.string())))),
                  std::vector<std::string>{"Diese Anmeldung gehört nicht zur Gruppe des Ordners " + other.string() +
                                           ". (Schritt 15 der Einrichtung)"});
    } else {
        EXPECT_EQ(Texts(pellix::core::SharedFolderProblems(CFileName(pellix::FromUtf8(other.string())))),
                  (std::vector<std::string>{
                      "In den Ordner " + other.string() + " darf diese Anmeldung nicht schreiben. " + kRights,
                      "Die Gruppe des Ordners " + other.string() + " darf nicht darin schreiben (chmod g+w). " + kRights}));
    }
    ::chmod(other.c_str(), 0700);
    // The test's own folder goes away after every case has been checked.
    fs::remove_all(dir);
}

TEST(NetworkSetupCheck, MissingOptionsAndTheLocalDocumentsAreSaid)
{
    pellix::core::NetworkSetup setup;
    // A default NetworkSetup reports only the missing DocumentPath setting, with no sentence about
    // options or folders.
    EXPECT_EQ(Texts(pellix::core::NetworkSetupProblems(setup)),
              std::vector<std::string>{"Die Einstellung „DocumentPath“ des Rechners fehlt: die Lesetexte liegen nur "
                                       "auf diesem Arbeitsplatz. (Schritt 14 der Einrichtung)"});
    // Each missing option gives one step 9 sentence, in list order. They are followed by the
    // profile root, then the documents root, each with the step 11 sentence for a folder that does
    // not exist.
    setup.missingOptions = {"Benutzerprofile", "Benutzerprofile bearbeiten"};
    setup.profileRoot = CFileName("/nirgends/Profiles");
    // With documentPathSet true the DocumentPath sentence is gone, and the documents root is
    // checked as a folder instead.
    setup.documentPathSet = true;
    setup.documentsRoot = CFileName("/nirgends/Dokumente");
    EXPECT_EQ(Texts(pellix::core::NetworkSetupProblems(setup)),
              (std::vector<std::string>{"Auf dem Server fehlt die Einstellung „Benutzerprofile“. (Schritt 9 der Einrichtung)",
                                        "Auf dem Server fehlt die Einstellung „Benutzerprofile bearbeiten“. (Schritt 9 der "
                                        "Einrichtung)",
                                        "Den Ordner /nirgends/Profiles gibt es nicht. (Schritt 11 der Einrichtung)",
                                        "Den Ordner /nirgends/Dokumente gibt es nicht. (Schritt 11 der Einrichtung)"}));
}

} // namespace
