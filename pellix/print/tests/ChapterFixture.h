#pragma once
// A book of chapters for printing, written where the print station finds it: the ".book" file in
// a templates folder, each chapter's reading text in the texts folder under the book's folder and
// the syllable segmentation's folder. The words are made up of syllables, with a full stop now
// and then and a line break at the end of each paragraph. Used by the print tests and the print
// benchmark.
#include "core/classes/text/Book.h"
#include "core/classes/text/Lesenbase.h"

#include <filesystem>
#include <string>
#include <vector>

namespace print_fixture {

struct Chapter {
    struct Question {
        std::string text, right;
        std::vector<std::string> others;
    };
    // Segmentations the chapter has (difficulty, folder); the syllable one when none are given.
    Chapter(std::string t, int n, std::vector<std::pair<int, std::string>> s = {}, std::vector<Question> q = {})
        : title(std::move(t)), words(n), segmentations(std::move(s)), questions(std::move(q))
    {
    }
    std::string title;
    int words = 0;
    std::vector<std::pair<int, std::string>> segmentations;
    std::vector<Question> questions;
};

inline constexpr int kParagraphWords = 45;

// The text of n words in the form a reading text is built from: segments marked with "|".
inline CString MarkedWords(int n)
{
    static const char* const kWords[] = {"Der",     "Hund",    "Bel|lo",  "läuft",   "durch",  "den",
                                         "Gar|ten", "und",     "sucht",   "sei|nen", "Ball",   "im",
                                         "ho|hen",  "Gras",    "an",      "der",     "Mau|er", "wo",
                                         "die",     "Kat|ze",  "Mi|mi",   "schläft", "am",     "Nach|mit|tag"};
    constexpr int kCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i)
            text += ' ';
        text += kWords[i % kCount];
    }
    return CString(pellix::FromUtf8(text));
}

// A reading text of n words: a full stop after every ninth word, a paragraph end (".\r\n")
// after every kParagraphWords-th.
inline bool WriteText(const std::filesystem::path& file, int n)
{
    std::filesystem::create_directories(file.parent_path());
    CLesenbase text;
    text.SetText(MarkedWords(n));
    for (int i = 0; i < n; ++i) {
        CStringEx& p = text.m_pWort[i].m_Satzzeichen;
        if (i == n - 1)
            p = ".";
        else if ((i + 1) % kParagraphWords == 0)
            p = ".\r\n";
        else if ((i + 1) % 9 == 0)
            p = ". ";
    }
    // The program's paths are Windows-1252, the disk's UTF-8: a name with umlauts must survive both.
    return text.Save(pellix::FromUtf8(file.string())) == 0;
}

// The book "<name>.book" in templates, its texts under texts/<name>/<segmentation folder>/.
inline bool WriteBook(const std::filesystem::path& templates, const std::filesystem::path& texts,
                      const std::string& name, const std::string& description, const std::vector<Chapter>& chapters)
{
    std::filesystem::create_directories(templates);
    CBook book;
    book.m_Titel = pellix::FromUtf8(name);
    book.m_Beschreibung = pellix::FromUtf8(description);
    book.m_CdDir = pellix::FromUtf8(name);
    book.AllocateTexts(static_cast<int>(chapters.size()));
    for (size_t i = 0; i < chapters.size(); ++i) {
        const Chapter& c = chapters[i];
        CTextContents& t = book.m_pTexte[i];
        t.m_Titel = pellix::FromUtf8(c.title);
        t.m_Dateiname = pellix::FromUtf8(c.title + ".qby");
        t.m_IDText.CoCreateGuid();
        auto segmentations = c.segmentations;
        if (segmentations.empty())
            segmentations = {{80, "8B"}};
        t.AllocateSegmentProps(static_cast<int>(segmentations.size()));
        for (size_t s = 0; s < segmentations.size(); ++s) {
            t.listSeg[s].m_Schwierigkeit = segmentations[s].first;
            t.listSeg[s].m_Subdir = segmentations[s].second.c_str();
            t.listSeg[s].m_nWords = c.words;
            if (!WriteText(texts / name / segmentations[s].second / (c.title + ".qby"), c.words))
                return false;
        }
        if (!c.questions.empty()) {
            CTextFragenMap* map = book.NewFrage(static_cast<INT_PTR>(i));
            int key = 0;
            for (const auto& q : c.questions) {
                CTextFrage f;
                f.m_strTextVorher = pellix::FromUtf8(q.text);
                f.m_strAntwortRichtig = pellix::FromUtf8(q.right);
                f.antworten.AddTail(pellix::FromUtf8(q.right));
                for (const auto& o : q.others)
                    f.antworten.AddTail(pellix::FromUtf8(o));
                map->SetAt(std::to_string(++key).c_str(), f);
            }
        }
    }
    return book.OnSaveDocument(pellix::FromUtf8((templates / (name + ".book")).string()), FALSE, TRUE) != 0;
}

} // namespace print_fixture
