// Makes the content a fresh installation reads beside the program: the default settings in
// "Vorlagen", the reward story "Die kleine Maus" in "Bilder" with its captions per language, and
// the pictures "EmptyPicture.bmp", "AllesGesammelt.bmp", "LoadData.jpg" and "Hausaufgabe.jpg".
// Run at build time: make_content <folder>.
#include "content_pictures.h"
#include "content_settings.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/FileSystem.h"
#include "platform/base/String.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStory = "Die kleine Maus";

// Captions as the picture list reads them: "<number> <caption>" per line, -1 the story's title.
struct Captions {
    const char* language; // folder name, as GetLanguageKontentDIC gives it
    const char* lines[content::kStoryPictures + 1];
};
const Captions kCaptions[] = {
    {"de_DE",
     {"Die kleine Maus geht auf Reisen", "Die kleine Maus packt ihren Rucksack.", "Sie wandert über die bunte Wiese.",
      "Im Blatt-Boot fährt sie über den Bach.", "Ein Vogel zeigt ihr den Weg.", "Vom Berg aus sieht sie weit ins Land.",
      "Am Abend sitzt sie am Feuer unter den Sternen.", "Glücklich kommt sie wieder nach Hause."}},
    {"en_US",
     {"The little mouse goes on a journey", "The little mouse packs her backpack.",
      "She walks across the colourful meadow.", "She crosses the stream in a leaf boat.", "A bird shows her the way.",
      "From the mountain she can see far across the land.", "In the evening she sits by the fire under the stars.",
      "Happily she comes back home."}},
};

bool Fail(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "make_content: %s: %s\n", where.c_str(), what.c_str());
    return false;
}

bool Save(const QImage& image, const fs::path& file, const char* format)
{
    if (image.isNull() || !image.save(QString::fromStdString(file.string()), format, format[0] == 'J' ? 92 : -1))
        return Fail(file.string(), "picture not written");
    return true;
}

// Windows-1252 text with "\r\n" line ends, as the program's text files are.
bool WriteText(const fs::path& file, const std::string& utf8Lines)
{
    const CString text = pellix::FromUtf8(utf8Lines);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.GetString(), text.GetLength());
    return out.good() ? true : Fail(file.string(), "not written");
}

bool WriteStory(const fs::path& pictures)
{
    for (int n = 1; n <= content::kStoryPictures; ++n) {
        if (!Save(content::StoryPicture(n), pictures / (std::string(kStory) + " " + std::to_string(n) + ".bmp"), "BMP"))
            return false;
    }
    for (const Captions& captions : kCaptions) {
        std::string text = "-1 " + std::string(captions.lines[0]) + "\r\n";
        for (int n = 1; n <= content::kStoryPictures; ++n)
            text += std::to_string(n) + " " + captions.lines[n] + "\r\n";
        const fs::path folder = pictures / captions.language;
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            return Fail(folder.string(), error.message());
        if (!WriteText(folder / (std::string(kStory) + ".txt"), text))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_content <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qt(argc, argv);
    CWinAppEx app; // the libraries' strings are found through an application's resource chain

    const fs::path root = argv[1];
    std::error_code error;
    for (const char* folder : {"Vorlagen", "Bilder"}) {
        fs::create_directories(root / folder, error);
        if (error) {
            Fail((root / folder).string(), error.message());
            return 1;
        }
    }
    const std::string templates = pellix::FromNativePath((root / "Vorlagen").string()).GetString();
    const bool made = content::WriteSettings(templates) && WriteStory(root / "Bilder")
        && Save(content::EmptyPicture(), root / "EmptyPicture.bmp", "BMP")
        && Save(content::AllCollectedPicture(), root / "AllesGesammelt.bmp", "BMP")
        && Save(content::LoadingPicture(), root / "LoadData.jpg", "JPG")
        && Save(content::HomeworkPicture(), root / "Hausaufgabe.jpg", "JPG");
    return made ? 0 : 1;
}
