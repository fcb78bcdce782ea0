/*
 * Computes the program's folder and profile paths from values the callers supply, so the rules can
 * run without touching the disk. File-system checks come in as callbacks, and each function calls
 * its callback at most once. ProfileFolder and DeriveBasePaths first strip trailing slashes, so
 * that the paths they compare or store have one spelling. DeriveBasePaths also turns backslashes
 * into slashes before that. CodepageLocale only substitutes text into the registry value.
 */
#include "pellix/app/AppFolders.h"

#include "core/classes/app/DocumentsRoot.h"

namespace pellix::app {

CFileName ConfigFolder(const CFileName& base, const std::function<bool(const CFileName&)>& folderExists)
{
    // Only the program's own subfolder is checked; when it is missing, the shared folder is
    // returned without any check.
    const CFileName own = base ^ "Pellix" ^ "Vorlagen";
    return folderExists(own) ? own : base ^ "Vorlagen";
}

CFileName PerUserFolder(const CString& xdgDataHome, const CFileName& base)
{
    // Any non-empty XDG value is taken as it stands; it is not checked for existence.
    return xdgDataHome.IsEmpty() ? base : CFileName(xdgDataHome);
}

CFileName ProfileFolder(const CFileName& perUser)
{
    CFileName folder = perUser;
    // Stripping makes "/home/u/Morvath/Pellix/" end in "Pellix" for the test below. The length > 1
    // bound keeps a lone "/" intact.
    while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '/')
        folder = CFileName(folder.Left(folder.GetLength() - 1));
    // A per-user folder that is already ours (a profile folder handed in again) gets no second
    // "Morvath/Pellix".
    if (folder.GetFileName().CompareNoCase("Pellix") == 0 &&
        folder.GetPath().GetFileName().CompareNoCase("Morvath") == 0)
        return folder;
    return folder ^ "Morvath" ^ "Pellix";
}

CFileName DefaultProfilePath(const CFileName& base, const CFileName& perUser, bool networkMode,
                             const std::function<bool(const CFileName&)>& makeFolder)
{
    const CString name = "LastData.pdt";
    if (networkMode)
        return base ^ name;
    const CFileName folder = ProfileFolder(perUser);
    // When makeFolder fails, the profile falls back beside the base folder instead.
    return makeFolder(folder) ? folder ^ name : base ^ name;
}

BasePaths DeriveBasePaths(const CString& documentPath, bool networkMode, const CFileName& networkBase,
                          const CFileName& sharedDocuments, const BasePaths& current)
{
    CString root = documentPath;
    root.Replace('\\', '/');
    // For example, "C:\Docs\" becomes "C:/Docs". A root of "/" stays "/" and still counts as set.
    while (root.GetLength() > 1 && root[root.GetLength() - 1] == '/')
        root = root.Left(root.GetLength() - 1);
    if (!root.IsEmpty()) {
        // Folders set before stay; those still empty follow the root, as the core does.
        BasePaths kept = current;
        kept.documents = CFileName(root);
        if (kept.texte.IsEmpty())
            kept.texte = pellix::core::TextsFolder(kept.documents);
        if (kept.vorlagen.IsEmpty())
            kept.vorlagen = pellix::core::TemplatesFolder(kept.documents);
        if (kept.wortlisten.IsEmpty())
            kept.wortlisten = pellix::core::WordListsFolder(kept.documents);
        return kept;
    }
    BasePaths paths;
    if (networkMode) {
        paths.documents = networkBase;
        // In network mode the root is the base folder itself, while texts, templates and word
        // lists sit under <base>/Pellix.
        const CFileName r = networkBase ^ "Pellix";
        paths.texte = pellix::core::TextsFolder(r);
        paths.vorlagen = pellix::core::TemplatesFolder(r);
        paths.wortlisten = pellix::core::WordListsFolder(r);
        return paths;
    }
    paths.documents = sharedDocuments;
    paths.texte = pellix::core::TextsFolder(sharedDocuments);
    paths.vorlagen = pellix::core::TemplatesFolder(sharedDocuments);
    paths.wortlisten = pellix::core::WordListsFolder(sharedDocuments);
    return paths;
}

CString CodepageLocale(const CString& codepage, const CString& interfaceFolder)
{
    CString code = interfaceFolder;
    code.Replace('_', '-');
    CString name = codepage;
    // Every occurrence is replaced. For example, codepage "<Interface>.UTF-8" with folder "de_CH"
    // gives "de-CH.UTF-8".
    name.Replace("<Interface>", code);
    return name.IsEmpty() ? CString("C") : name;
}

} // namespace pellix::app
