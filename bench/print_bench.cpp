// The print station printing a chapter to PDF, beside QPdfWriter drawing the same words directly:
//   station_pdf/<words>  the whole job of the print command (the chapter read, laid out, every
//                        page with header, footer and the words painted by the word painter);
//                        2,500 to 20,000 words show how it grows
//   qpdfwriter/<words>   the same words in the same font, line pitch and body on pages of the
//                        same size, laid out with QFontMetrics and drawn with QPainter::drawText
//                        one word at a time (no header, no segments): the floor a PDF job costs
// Both write 1200 dpi PDF files (the printer's high resolution) and are timed by the wall clock:
// a job waits on its file, too. Each reports s_per_job (what the user waits for), pages,
// s_per_page and pages_per_s. Compare s_per_job of the two at 20,000 words: the station makes more
// pages from the same words than the bare drawing does, so per page flatters it. pages_per_s of
// station_pdf should stay about the same as the text grows.
// Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include "bench/BenchSupport.h"
#include "pellix/PellixDoc.h"
#include "pellix/app/PellixApp.h"
#include "pellix/print/DruckstationView.h"
#include "pellix/print/tests/ChapterFixture.h"
#include "pellix/reading/TreeBookCtrl.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

class CBenchApp : public CPellixApp {
public:
    CFileName m_templates, m_texts;
    CFileName GetPathVorlagen(LANGUAGES_TYPE) override { return m_templates; }
    CFileName GetPathTexte(LANGUAGES_TYPE) override { return m_texts; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

constexpr const char* kFace = "Liberation Sans";
constexpr int kPoints = 20;

// One job per iteration, of `pages` pages: the job's and the page's time, by the wall clock.
void ReportJob(benchmark::State& state, int pages)
{
    const auto perSecond = benchmark::Counter::kIsIterationInvariantRate;
    const auto secondsPer = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["s_per_job"] = benchmark::Counter(1, secondsPer);
    state.counters["pages"] = pages;
    state.counters["s_per_page"] = benchmark::Counter(pages, secondsPer);
    state.counters["pages_per_s"] = benchmark::Counter(pages, perSecond);
}

// A book of one chapter of n words, the station open on it with the chapter selected.
struct Station {
    explicit Station(int words) : scratch("pellix-print-bench-")
    {
        print_fixture::WriteBook(scratch.dir / "Vorlagen", scratch.dir / "Texte", "Bello", "Geschichten vom Hund Bello.",
                                 {print_fixture::Chapter{"Garten", words}});
        app.m_templates = pellix::FromUtf8((scratch.dir / "Vorlagen").string());
        app.m_texts = pellix::FromUtf8((scratch.dir / "Texte").string());
        app.m_nLanguageKontent = LANGUAGE_GERMAN;
        app.FillSegmentationNames();
        doc.m_bAutoDelete = FALSE;
        strcpy(doc.m_lfReadingFont.lfFaceName, kFace);
        doc.m_nFontSize = kPoints * 10;
        doc.m_strPrintLineSpacing = "1.5";
        doc.m_nPrintSegmentation = 80;
        frame = new CFrameWnd;
        CCreateContext ctx;
        ctx.m_pNewViewClass = CRuntimeClass::FromName("CDruckstationView");
        ctx.m_pCurrentDoc = &doc;
        frame->Create(nullptr, "Pellix", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 760), nullptr, nullptr, 0, &ctx);
        view = dynamic_cast<CDruckstationView*>(frame->GetDlgItem(0xE900));
        doc.UpdateAllViews(nullptr, 0, nullptr);
        CTreeBookCtrl& tree = view->GetBookTree();
        tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
    }
    ~Station()
    {
        frame->DestroyWindow();
        pellix::ui::PumpMessages();
    }

    // The print command's job on a PDF printer; the pages printed.
    int Print()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((scratch.dir / "station.pdf").string()));
        CPrintInfo info;
        info.m_bDirect = TRUE;
        CView* asView = view;
        if (!asView->OnPreparePrinting(&info))
            return 0;
        return view->PrintTo(&printer, &info);
    }

    pellix_bench::ScratchFolder scratch;
    CBenchApp app;
    CPellixDoc doc;
    CFrameWnd* frame = nullptr;
    CDruckstationView* view = nullptr;
};

void StationPdf(benchmark::State& state)
{
    Station station(static_cast<int>(state.range(0)));
    if (!station.view) {
        state.SkipWithError("no print station");
        return;
    }
    int pages = 0;
    for (auto _ : state)
        pages = station.Print();
    if (pages == 0)
        state.SkipWithError("nothing printed");
    ReportJob(state, pages);
}

// The same words drawn straight onto a QPdfWriter: body as the station's (page inset by a
// twentieth, a tenth of its width on each side), pitch 1.5 lines, a word per drawText.
void QPdfWriterDirect(benchmark::State& state)
{
    const pellix_bench::ScratchFolder scratch("pellix-print-bench-pdf-");
    const int n = static_cast<int>(state.range(0));
    CLesenbase text;
    text.SetText(print_fixture::MarkedWords(n));
    std::vector<QString> words;
    for (UINT i = 0; i < text.m_nWort; ++i)
        words.push_back(QString::fromLatin1(text.m_pWort[i].GetLetters().GetString()) + QLatin1Char(' '));
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(QString::fromStdString((scratch.dir / "direct.pdf").string()));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&writer);
        QFont font(kFace);
        font.setPointSize(kPoints);
        p.setFont(font);
        const QFontMetrics fm(font, &writer);
        const QRect page = p.viewport();
        QRect body = page.adjusted(page.width() / 20, page.height() / 10, -page.width() / 20, -page.height() / 10);
        body.adjust(body.width() / 10, 0, -body.width() / 10, 0);
        const int pitch = fm.height() * 3 / 2;
        int x = body.left(), y = body.top();
        pages = 1;
        for (const QString& w : words) {
            const int width = fm.horizontalAdvance(w);
            if (x + width > body.right() && x > body.left()) {
                x = body.left();
                y += pitch;
                if (y + pitch > body.bottom()) {
                    writer.newPage();
                    ++pages;
                    y = body.top();
                }
            }
            p.drawText(x, y + fm.ascent(), w);
            x += width;
        }
        p.end();
    }
    ReportJob(state, pages);
}

} // namespace

// A 20,000-word job of the station takes most of a second: five seconds give each figure several
// jobs (the default half second gave one or two).
constexpr double kMinSeconds = 5.0;
BENCHMARK(StationPdf)->Name("station_pdf")->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->MinTime(kMinSeconds)
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(QPdfWriterDirect)->Name("qpdfwriter")->Arg(20000)->MinTime(kMinSeconds)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QApplication>(argc, argv); }
