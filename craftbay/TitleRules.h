#pragma once
// The rules of the new-book and new-chapter dialogs without their windows: which characters a
// title may not hold, and when OK may be pressed.
#include "platform/base/base.h"

#include <set>
#include <string>

class CEditorDoc;

class CTitleRules {
public:
    // The longest book title and chapter heading, on every road that names one.
    static constexpr int kBookTitleChars = 35;
    static constexpr int kHeadingChars = 40;

    // Characters of string 22024 (\/:*?"<>|_~) refused in titles and headings.
    static BOOL HasForbidden(const CString& text);
    // The text the edit keeps after a keystroke: the new one, or the previous one when the new
    // one holds a refused character.
    static CString Filter(const CString& previous, const CString& typed);

    // The new-book dialog: titles of the project's books; own is the title being changed.
    void LoadBooks(CEditorDoc* project, const CString& ownTitle = CString());
    // Not taken (or the own title), not empty when trimmed, and not ".", ".." or beginning or
    // ending with a dot: the title names the book's folder.
    BOOL BookTitleOk(const CString& title) const;
    // Another book's title (not the own one), without regard to case.
    BOOL BookTitleTaken(const CString& title) const;

    // The new-chapter dialog: headings of the active book's chapters.
    void LoadHeadings(CEditorDoc* project);
    BOOL HeadingOk(const CString& heading) const;

    std::set<std::string> m_taken;
    std::string m_own;
};
