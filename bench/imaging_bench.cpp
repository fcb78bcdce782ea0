// The pixel processors and the pixel-wise drawings of CEnBitmap on two picture sizes, 256 x 192
// and 1024 x 768 (16 times the pixels). The processors should take about 16 times as long on the
// larger one (pixels_per_second about equal); transparent drawing onto an image-backed DC should
// stay within a small factor of BitBlt of the same picture.
#include "core/classes/imaging/EnBitmap.h"
#include "platform/ui/DC.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A picture with smooth colour ramps and a transparent-coloured frame.
QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A 4-pixel white frame around the ramps.
            const bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            // Red ramps across and green ramps down; with w = 256, x = 128 gives red 127. Blue
            // wraps every 256 steps of x + y.
            img.setPixel(x, y, frame ? qRgb(255, 255, 255) : qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
        }
    return img;
}

std::vector<RGBX> Pixels(int w, int h)
{
    const QImage img = Picture(w, h);
    std::vector<RGBX> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            // Row-major copy, with the colour components passed to RGBX as blue, green, red.
            px[static_cast<size_t>(x + y * w)] = RGBX(qBlue(c), qGreen(c), qRed(c));
        }
    return px;
}

using Maker = std::function<std::unique_ptr<C32BitImageProcessor>()>;

void Process(benchmark::State& state, const Maker& make)
{
    // Height is three quarters of the width: 256 gives 192, and 1024 gives 768.
    const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
    const std::vector<RGBX> src = Pixels(w, h);
    // One processor, built once, transforms the same source on every iteration.
    auto p = make();
    // The destination is sized from the processor's target size, so processors that change the
    // size get a fitting buffer.
    const CSize sizeSrc(w, h), sizeDest = p->ComputeTargetSize(sizeSrc);
    std::vector<RGBX> dst(static_cast<size_t>(sizeDest.cx) * sizeDest.cy);
    for (auto _ : state) {
        p->TransformPixels(src.data(), sizeSrc, dst.data(), sizeDest);
        benchmark::DoNotOptimize(dst.data());
    }
    // The rate counts source pixels per call, 49152 at 256 x 192, whatever the output size.
    state.counters["pixels_per_second"] = benchmark::Counter(double(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}

// Each use defines a benchmark that hands Process a maker for one processor and registers it at
// widths 256 and 1024.
#define PROCESSOR(name, expr)                                                                                        \
    void name(benchmark::State& state) { Process(state, [] { return std::unique_ptr<C32BitImageProcessor>(expr); }); } \
    BENCHMARK(name)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)

// White is the colour of Picture's frame.
PROCESSOR(ColorReplacer, new CColorReplacer(RGB(255, 255, 255), RGB(1, 2, 3)));
PROCESSOR(Blurrer, new CImageBlurrer(5));
PROCESSOR(Flipper, new CImageFlipper(TRUE, TRUE));
PROCESSOR(Grayer, new CImageGrayer(TRUE));
PROCESSOR(Kontrast, new CImageKontrast(20, RGB(255, 255, 255)));
PROCESSOR(Negator, new CImageNegator());
PROCESSOR(ResizerHalf, new CImageResizer(0.5));
PROCESSOR(ResizerDouble, new CImageResizer(2.0));
PROCESSOR(Rotator30Weighted, new CImageRotator(30, TRUE));
PROCESSOR(Sharpener, new CImageSharpener(5));
PROCESSOR(ShearerWeighted, new CImageShearer(40, 20, TRUE));

// Drawing onto an image-backed DC twice the picture's size.
void Draw(benchmark::State& state, const std::function<void(CEnBitmap&, CDC&, CDC&)>& draw)
{
    const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
    CEnBitmap picture(0xFFFFFFFF);
    picture.CreateFromImage(Picture(w, h));
    // The target is twice the picture in each direction and filled with a flat colour, so drawing
    // at (10, 10) fits entirely.
    QImage target(w * 2, h * 2, QImage::Format_RGB32);
    target.fill(qRgb(30, 60, 90));
    CDC dc, source;
    dc.AttachImage(&target);
    // A memory DC holding the picture; only PlainBitBlt uses it, as the copy source.
    source.CreateCompatibleDC(&dc);
    source.SelectObject(&picture);
    for (auto _ : state)
        draw(picture, dc, source);
    // Rate in source pixels, as in Process.
    state.counters["pixels_per_second"] = benchmark::Counter(double(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}

void PlainBitBlt(benchmark::State& state)
{
    Draw(state, [](CEnBitmap& p, CDC& dc, CDC& src) {
        const CSize s = p.GetBitmapSize();
        // An opaque copy of the whole picture, the reference the other drawings are compared with.
        dc.BitBlt(10, 10, s.cx, s.cy, &src, 0, 0, SRCCOPY);
    });
}
void Transparent(benchmark::State& state)
{
    Draw(state, [](CEnBitmap& p, CDC& dc, CDC&) { p.DrawBitmap(&dc, CPoint(10, 10)); });
}
void Blended(benchmark::State& state)
{
    Draw(state, [](CEnBitmap& p, CDC& dc, CDC&) { p.DrawBitmap(&dc, CPoint(10, 10), 50); });
}
void SubPixel(benchmark::State& state)
{
    // Fractional destination position in both directions.
    Draw(state, [](CEnBitmap& p, CDC& dc, CDC&) { p.DrawBitmap(&dc, CVector2D(10.5, 10.25), 70); });
}
BENCHMARK(PlainBitBlt)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(Transparent)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(Blended)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(SubPixel)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return pellix_bench::RunBenchmarks<QGuiApplication>(argc, argv); }
