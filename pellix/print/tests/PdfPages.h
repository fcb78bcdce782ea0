#pragma once
// Looking at printed PDF files with poppler's tools: the page count and size (pdfinfo), the text
// (pdftotext) and each page as a picture (pdftoppm). A test that needs them skips when they are
// not installed (scripts/deps.sh installs them).
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace print_pdf {

inline bool HasTool(const char* tool)
{
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline bool HasTools()
{
    return HasTool("pdfinfo") && HasTool("pdftoppm") && HasTool("pdftotext");
}

inline std::string Quote(const std::filesystem::path& p)
{
    std::string q = "'";
    for (char c : p.string())
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string Run(const std::string& cmd)
{
    std::string out;
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        ::pclose(f);
    }
    return out;
}

struct Info {
    int pages = 0;
    double width = 0, height = 0; // points
};

inline Info ReadInfo(const std::filesystem::path& pdf)
{
    Info info;
    const std::string out = Run("pdfinfo " + Quote(pdf) + " 2>/dev/null");
    if (auto at = out.find("Pages:"); at != std::string::npos)
        info.pages = std::atoi(out.c_str() + at + 6);
    if (auto at = out.find("Page size:"); at != std::string::npos)
        std::sscanf(out.c_str() + at + 10, " %lf x %lf", &info.width, &info.height);
    return info;
}

// The text of one page (1-based), as pdftotext lays it out.
inline std::string PageText(const std::filesystem::path& pdf, int page)
{
    const std::string p = std::to_string(page);
    return Run("pdftotext -layout -f " + p + " -l " + p + " " + Quote(pdf) + " - 2>/dev/null");
}

// Every page as a picture at dpi dots per inch.
inline std::vector<QImage> Pages(const std::filesystem::path& pdf, int dpi)
{
    const std::filesystem::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
    Run("pdftoppm -r " + std::to_string(dpi) + " -png " + Quote(pdf) + " " + Quote(prefix) + " 2>/dev/null");
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(pdf.parent_path()))
        if (e.path().filename().string().rfind(prefix.filename().string(), 0) == 0 && e.path().extension() == ".png")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<QImage> pages;
    for (const auto& f : files)
        pages.emplace_back(QString::fromStdString(f.string()));
    return pages;
}

// Whether any pixel of the rows [top, bottom) (fractions of the height) is darker than paper.
inline bool InkInBand(const QImage& page, double top, double bottom)
{
    const int y0 = static_cast<int>(top * page.height()), y1 = static_cast<int>(bottom * page.height());
    for (int y = std::max(0, y0); y < std::min(page.height(), y1); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160)
                return true;
    return false;
}

// The number of pixels within tolerance of the colour.
inline int PixelsOfColour(const QImage& page, QColor colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The pixels whose grey differs by more than tolerance; every pixel when the sizes differ.
inline int DifferentPixels(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > tolerance)
                ++n;
    return n;
}

} // namespace print_pdf
