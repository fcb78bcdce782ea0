/*
 * Turns a station's network set-up into translated sentences, each naming what is missing and the
 * administrator's step that provides it. NetworkSetupProblems lists missing server options first,
 * then the profiles folder when one is set, then either the documents folder or the missing
 * machine setting that would name it. SharedFolderProblems checks one folder through stat, access
 * and this process's groups. Sentence is the one place that joins a finding to its step number.
 */
#include "core/classes/app/NetworkSetupCheck.h"

#include "platform/base/FileSystem.h"
#include "platform/base/MessageSink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace pellix::core {

namespace {

// The administrator's steps of network mode (README "Network mode", pellix(1)), by number, that
// make what a sentence finds missing. The README's test checks that each number names the step.
enum class Step { Options = 9, Folders = 11, Rights = 12, MachineSettings = 14, Group = 15 };

// A sentence that says what is missing and the step that does it.
CString Sentence(const char* germanUtf8, const CString& name, Step step)
{
    // The finding and the step are translated separately, each with its own %1; Step::Rights, for
    // one, becomes "12" in the step's sentence.
    return pellix::TranslatedWithName(pellix::FromUtf8(germanUtf8), name) + " " +
           pellix::TranslatedWithName("(Schritt %1 der Einrichtung)", std::to_string(static_cast<int>(step)).c_str());
}

bool InOwnGroups(gid_t group)
{
    // POSIX does not require getgroups to list the effective group, so it is compared first.
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // The first call with size 0 only counts; this call may return fewer than that count, so only
    // the first got entries are searched, and a failure (-1) gives false.
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

} // namespace

std::vector<CString> SharedFolderProblems(const CFileName& folder)
{
    const std::string native = pellix::ToNativePath(CString(folder));
    struct stat st {};
    // A path that is missing or is not a directory yields only this sentence, since the mode and
    // group checks below would mean nothing.
    if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {Sentence("Den Ordner %1 gibt es nicht.", folder, Step::Folders)};
    std::vector<CString> problems;
    // The checks from here on are independent, so one folder can yield up to four sentences, in
    // this order.
    if (::access(native.c_str(), W_OK | X_OK) != 0)
        problems.push_back(Sentence("In den Ordner %1 darf diese Anmeldung nicht schreiben.", folder, Step::Rights));
    // The others write there through the group only.
    if (!InOwnGroups(st.st_gid))
        problems.push_back(Sentence("Diese Anmeldung gehört nicht zur Gruppe des Ordners %1.", folder, Step::Group));
    if ((st.st_mode & S_IWGRP) == 0)
        problems.push_back(
            Sentence("Die Gruppe des Ordners %1 darf nicht darin schreiben (chmod g+w).", folder, Step::Rights));
    if ((st.st_mode & S_ISGID) == 0)
        problems.push_back(
            Sentence("Der Ordner %1 gibt seine Gruppe nicht an neue Dateien weiter (chmod g+s).", folder, Step::Rights));
    return problems;
}

CString MissingServerSettings()
{
    // The sentence has no %1, so the empty name is never shown.
    return Sentence("Die Einstellungen „Server“ und „ServerPath“ des Rechners fehlen: dieser Arbeitsplatz kennt "
                    "seinen Server nicht.",
                    CString(), Step::MachineSettings);
}

std::vector<CString> NetworkSetupProblems(const NetworkSetup& setup)
{
    std::vector<CString> problems;
    for (const CString& option : setup.missingOptions)
        problems.push_back(Sentence("Auf dem Server fehlt die Einstellung „%1“.", option, Step::Options));
    if (!setup.profileRoot.IsEmpty())
        for (const CString& p : SharedFolderProblems(setup.profileRoot))
            problems.push_back(p);
    // Without DocumentPath no documents folder is checked; with it, that folder gets the same
    // checks as the profiles folder.
    if (!setup.documentPathSet)
        problems.push_back(Sentence(
            "Die Einstellung „%1“ des Rechners fehlt: die Lesetexte liegen nur auf diesem Arbeitsplatz.",
            "DocumentPath", Step::MachineSettings));
    else
        for (const CString& p : SharedFolderProblems(setup.documentsRoot))
            problems.push_back(p);
    return problems;
}

} // namespace pellix::core
