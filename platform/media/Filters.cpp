// The graph's own filters: null renderer, audio renderer, ACM wrapper, WAV destination, file
// writer, file source and the MPEG Layer-3 compressor.
//
// Between the WAV destination and the file writer travels a byte stream: each delivery's start
// time is the byte offset it belongs at (the header is written first with sizes 0 and again at
// the end of the stream with the real sizes).
#include "platform/media/Filters_p.h"

#include "platform/base/Clock.h"
#include "platform/base/FileBeside.h"
#include "platform/base/FileSystem.h"
#include "platform/media/AudioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace pellix::media {

// Converts the UTF-16 path to UTF-8 and turns each backslash into a slash, so u"C:\\clips\\a.wav"
// becomes "C:/clips/a.wav". Nothing else about the path changes: a drive prefix stays as it is.
std::string WidePathToNative(const std::u16string& path)
{
    std::string native = Utf16ToUtf8(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

namespace {

// Copies the text into a zero-terminated OLECHAR buffer from CoTaskMemAlloc, which the caller
// frees with CoTaskMemFree. A 5-character name takes 6 OLECHARs.
LPOLESTR TaskString(const std::u16string& text)
{
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return out;
}

// --- null renderer ---

class NullRenderer final : public FilterBase {
public:
    // Takes any format on its single input pin. Having no Receive of its own, samples go to
    // FilterBase::Receive. Its end of stream counts as a renderer ending, so the graph can
    // complete.
    NullRenderer() : FilterBase(CLSID_NullRenderer) { AddPin(PINDIR_INPUT, u"In"); }
    int StreamRank() const override { return RankSink; }
    bool IsRenderer() const override { return true; }
    bool CanAccept(Pin*, const MediaFormat&) override { return true; }
    void EndOfStream(Pin*) override { RendererEnded(); }
};

// --- audio renderer ---

class AudioRenderer final : public FilterBase, public PlayedFrames {
public:
    // Plays PCM through the default audio sink on the source's thread and counts the frames played
    // since the last start from Stopped, for PlayedFrames.
    AudioRenderer() : FilterBase(CLSID_DSoundRender) { AddPin(PINDIR_INPUT, u"Audio Input pin (rendered)"); }
    int StreamRank() const override { return RankSink; }
    bool IsRenderer() const override { return true; }
    bool CanAccept(Pin*, const MediaFormat& format) override { return format.IsPcm(); }
    uint64_t FramesPlayed() const override { return m_played.load(); }
    // Setting m_cancel lets a Receive that is polling in pause, or blocked inside Play, return at
    // once. OnStateChange clears it again on Stop so the next run can play.
    void BeginStop() override { m_cancel = true; }

    // While paused, polls every millisecond instead of waiting on a signal, and leaves early on
    // cancel. It returns S_FALSE once cancelled or with no sink, so the source's Deliver sees the
    // stream refused.
    HRESULT Receive(Pin* input, const uint8_t* data, size_t size, REFERENCE_TIME, REFERENCE_TIME) override
    {
        while (CurrentState() == State_Paused && !m_cancel.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (m_cancel.load() || !m_sink)
            return S_FALSE;
        m_sink->Play(data, size, m_cancel);
        // Frames are bytes divided by the connection's block size: 7056 bytes of 16-bit stereo
        // (BlockAlign 4) add 1764 frames.
        m_played += size / input->Format().ToPcm().BlockAlign();
        return S_OK;
    }
    void EndOfStream(Pin*) override { RendererEnded(); }

protected:
    // Stop only clears the cancel flag and keeps the sink open. Leaving Stopped resets the played
    // count and reuses or reopens the sink. Pause and Run both end in the start check below, which
    // needs a sink.
    HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) override
    {
        if (to == State_Stopped) {
            m_cancel = false;
            return S_OK;
        }
        if (from == State_Stopped) {
            m_played = 0;
            const PcmFormat format = Pins()[0]->Format().ToPcm();
            // The output stays open between runs of the same format: clips follow each other
            // without opening the device again.
            if (!m_sink || m_format != format) {
                // The old sink is destroyed before the new one is opened, so the two never exist
                // at once.
                m_sink.reset();
                m_sink = OpenDefaultSink(format);
                m_format = format;
            }
            // With no sink, the Pause or Run that asked for the change fails with this error.
            if (!m_sink)
                return static_cast<HRESULT>(0x80040256u); // VFW_E_NO_AUDIO_HARDWARE
        }
        // The stream time runs from here, whenever the streaming thread gets to its next block.
        if (to == State_Running && m_sink)
            m_sink->StartAt(GetClock().NowMs());
        return S_OK;
    }

private:
    // Kept across runs; replaced only when a run starts with a different PCM format.
    std::unique_ptr<AudioSink> m_sink;
    PcmFormat m_format{0, 0, 0};
    std::atomic<bool> m_cancel{false};
    // Written by the streaming thread in Receive and read by FramesPlayed from any thread, hence
    // atomic.
    std::atomic<uint64_t> m_played{0};
};

// --- ACM wrapper: PCM passes through (the file source decodes) ---

class AcmWrapper final : public FilterBase {
public:
    // Passes PCM through unchanged: the output pin offers exactly the format its input was
    // connected with, and Receive forwards data and times as they came.
    AcmWrapper() : FilterBase(CLSID_ACMWrapper)
    {
        AddPin(PINDIR_INPUT, u"Input");
        AddPin(PINDIR_OUTPUT, u"Output");
    }
    int StreamRank() const override { return RankDecoder; }
    bool CanAccept(Pin*, const MediaFormat& format) override { return format.IsPcm(); }
    bool OutputFormat(Pin*, MediaFormat& format) override
    {
        // The output format is copied from the input connection, so nothing is offered until the
        // input pin has a peer.
        if (!Pins()[0]->Peer())
            return false;
        format = Pins()[0]->Format();
        return true;
    }
    HRESULT Receive(Pin*, const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop) override
    {
        return Pins()[1]->Deliver(data, size, start, stop);
    }
};

// --- WAV destination ---

class WavDest final : public FilterBase {
public:
    // Turns audio into a byte stream for the file writer. The header goes first, then data at
    // increasing offsets, then an optional pad byte, then the header again with real sizes.
    WavDest() : FilterBase(CLSID_WavDest)
    {
        AddPin(PINDIR_INPUT, u"In");
        AddPin(PINDIR_OUTPUT, u"Out");
    }
    int StreamRank() const override { return RankWrapper; }
    bool CanAccept(Pin*, const MediaFormat& format) override
    {
        // Coded formats must carry at least a full 18-byte WAVEFORMATEX, because Header reads
        // cbSize from bytes 16 and 17.
        return format.IsPcm() || (format.major == MEDIATYPE_Audio && format.format.size() >= 18);
    }
    bool OutputFormat(Pin*, MediaFormat& format) override
    {
        if (!Pins()[0]->Peer())
            return false;
        format = MediaFormat::ByteStream();
        return true;
    }

    // Each delivery's start time is the byte offset it belongs at. With a 44-byte header and 1000
    // bytes already passed, the next block is delivered at 1044. Data arriving after the end of
    // stream is refused with S_FALSE.
    HRESULT Receive(Pin*, const uint8_t* data, size_t size, REFERENCE_TIME, REFERENCE_TIME stop) override
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return S_FALSE;
        const HRESULT hr = Pins()[1]->Deliver(data, size, static_cast<REFERENCE_TIME>(m_header.size() + m_bytes), 0);
        m_bytes += size;
        // The latest stop time seen becomes the length a coded format's header states.
        m_lastStop = std::max(m_lastStop, stop);
        return hr;
    }

    // Runs once per run, guarded by m_ended. The pad byte is not counted in m_bytes, so the header
    // keeps the true odd data size while the file stays even, as RIFF chunks need. EndAllOutputs
    // is called after the lock is released.
    void EndOfStream(Pin*) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            m_ended = true;
            Pin* out = Pins()[1].get();
            if (m_bytes & 1) {
                const uint8_t pad = 0;
                out->Deliver(&pad, 1, static_cast<REFERENCE_TIME>(m_header.size() + m_bytes), 0);
            }
            // The data size is capped at 0xFFFFFFF0 so it fits the 32-bit argument instead of
            // wrapping.
            const auto header = Header(static_cast<uint32_t>(std::min<uint64_t>(m_bytes, 0xFFFFFFF0u)));
            out->Deliver(header.data(), header.size(), 0, 0);
        }
        EndAllOutputs();
    }

protected:
    // On leaving Stopped the counters reset and a header with size 0 is delivered at offset 0.
    // m_header keeps it so Receive places data right after its length. Pause to Run changes
    // nothing here.
    HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) override
    {
        if (from == State_Stopped && to != State_Stopped) {
            std::lock_guard lock(m_mutex);
            m_bytes = 0;
            m_lastStop = 0;
            m_ended = false;
            m_header = Header(0);
            Pins()[1]->Deliver(m_header.data(), m_header.size(), 0, 0);
        }
        return S_OK;
    }

private:
    // PCM gets a plain format chunk. A coded format's block is cut to 18 + cbSize bytes, and a
    // fact sample count comes from m_lastStop: 25,000,000 (2.5 s) at 44100 Hz gives 110,250
    // samples. A negative stop counts as 0.
    std::vector<uint8_t> Header(uint32_t dataSize)
    {
        const MediaFormat& in = Pins()[0]->Format();
        if (in.IsPcm())
            return RiffWaveHeader(PcmFormatChunk(in.ToPcm()), dataSize, 0);
        // A coded format: the WAVEFORMATEX with its extra bytes, and the samples it stands for.
        std::vector<uint8_t> chunk = in.format;
        // cbSize is little-endian at bytes 16 and 17 of the WAVEFORMATEX.
        const uint16_t cbSize = static_cast<uint16_t>(chunk[16] | chunk[17] << 8);
        chunk.resize(std::min<size_t>(chunk.size(), 18u + cbSize));
        const uint64_t samples = static_cast<uint64_t>(std::max<REFERENCE_TIME>(m_lastStop, 0)) * in.SamplesPerSec() / 10000000;
        return RiffWaveHeader(chunk, dataSize, static_cast<uint32_t>(samples));
    }

    // Serialises Receive, EndOfStream and the reset on start, which can come from different
    // threads.
    std::mutex m_mutex;
    std::vector<uint8_t> m_header;
    uint64_t m_bytes = 0;
    REFERENCE_TIME m_lastStop = 0;
    bool m_ended = false;
};

// --- file writer ---

class FileWriter final : public FilterBase, public IFileSinkFilter2 {
public:
    // Writes into a file made beside the target and renames it over the target only when the
    // stream completes, so the target never holds a partly written stream.
    FileWriter() : FilterBase(CLSID_FileWriter) { AddPin(PINDIR_INPUT, u"in"); }
    ~FileWriter() override { Abandon(); }

    // IUnknown is forwarded to FilterBase so both interfaces share one reference count.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    int StreamRank() const override { return RankSink; }
    bool IsRenderer() const override { return true; }
    bool CanAccept(Pin*, const MediaFormat&) override { return true; }

    // The name is only stored. It takes effect at the next start from Stopped, and the media type
    // is ignored.
    HRESULT SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override
    {
        if (!pszFileName || !*pszFileName)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        m_target = pszFileName;
        return S_OK;
    }
    // Zeroes any media type passed in. Before SetFileName it returns E_FAIL with a null name.
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override
    {
        if (!ppszFileName)
            return E_POINTER;
        std::lock_guard lock(m_mutex);
        if (pmt)
            std::memset(pmt, 0, sizeof *pmt);
        if (m_target.empty()) {
            *ppszFileName = nullptr;
            return E_FAIL;
        }
        *ppszFileName = TaskString(m_target);
        return S_OK;
    }
    // Only AM_FILE_OVERWRITE may be set. Any other bit gives E_INVALIDARG and leaves the mode
    // unchanged.
    HRESULT SetMode(DWORD dwFlags) override
    {
        if (dwFlags & ~AM_FILE_OVERWRITE)
            return E_INVALIDARG;
        m_mode = dwFlags;
        return S_OK;
    }
    HRESULT GetMode(DWORD* pdwFlags) override
    {
        if (!pdwFlags)
            return E_POINTER;
        *pdwFlags = m_mode;
        return S_OK;
    }

    // A byte-stream input (the WAV destination) is written at the offset its start time gives. Any
    // other input is appended in arrival order, so two 4096-byte deliveries go at 0 and 4096. With
    // no open file, S_FALSE refuses the data.
    HRESULT Receive(Pin* input, const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME) override
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0)
            return S_FALSE;
        const bool positioned = input->Format().IsByteStream();
        const off_t offset = positioned ? static_cast<off_t>(start) : static_cast<off_t>(m_appended);
        if (!positioned)
            m_appended += size;
        if (!Write(offset, data, size)) {
            // A failing write leaves no broken target: the partial file goes, the graph is told.
            Abandon();
            NotifyGraph(EC_STREAM_ERROR_STOPPED, static_cast<LONG_PTR>(E_FAIL), 0);
            return E_FAIL;
        }
        return S_OK;
    }

    // Completes under the lock but notifies outside it. It reports the renderer as ended even when
    // completion failed, so the graph's completion does not wait on it.
    void EndOfStream(Pin*) override
    {
        bool ok = false;
        {
            std::lock_guard lock(m_mutex);
            ok = Complete();
        }
        if (!ok)
            NotifyGraph(EC_STREAM_ERROR_STOPPED, static_cast<LONG_PTR>(E_FAIL), 0);
        RendererEnded();
    }

protected:
    // Both sink interfaces are answered with the same pointer, since IFileSinkFilter2 derives from
    // IFileSinkFilter.
    HRESULT QueryOther(REFIID riid, void** ppv) override
    {
        if (riid == IID_IFileSinkFilter || riid == IID_IFileSinkFilter2) {
            *ppv = static_cast<IFileSinkFilter2*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // Leaving Stopped needs a target name: any leftover part file is abandoned and a new one is
    // created. An E_FAIL return fails the Pause or Run. Stopping flushes and completes, so a
    // stopped recording is still renamed into place.
    HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) override
    {
        std::lock_guard lock(m_mutex);
        if (from == State_Stopped && to != State_Stopped) {
            if (m_target.empty())
                return E_FAIL;
            Abandon();
            m_path = WidePathToNative(m_target);
            // m_part names the file actually written, and is what rename and unlink use later.
            m_fd = CreateFileBeside(m_path, m_part);
            m_appended = 0;
            if (m_fd < 0)
                return E_FAIL;
        } else if (to == State_Stopped) {
            // A stream stopped without its end keeps what was written; a write failing here is
            // told as any other.
            if (m_fd >= 0 && !Flush()) {
                Abandon();
                NotifyGraph(EC_STREAM_ERROR_STOPPED, static_cast<LONG_PTR>(E_FAIL), 0);
            }
            // After an abandon or a completed end of stream the descriptor is already -1, so
            // Complete does nothing and returns true.
            Complete();
        }
        return S_OK;
    }

private:
    // Pending bytes are written out once they reach 64 KiB.
    static constexpr size_t kBlock = 65536;

    // Writes go out in blocks of consecutive bytes (lock held): streams deliver a few kilobytes
    // at a time, and a system call for each took longer than all the rest of a file graph's work.
    // False when writing failed.
    bool Write(off_t offset, const uint8_t* data, size_t size)
    {
        // A delivery that does not continue the pending bytes flushes them first. With 100 bytes
        // pending from offset 44, only offset 144 joins them; WavDest's final header at offset 0
        // forces a flush.
        if (!m_pending.empty() && offset != m_pendingAt + static_cast<off_t>(m_pending.size()) && !Flush())
            return false;
        if (m_pending.empty())
            m_pendingAt = offset;
        m_pending.insert(m_pending.end(), data, data + size);
        return m_pending.size() < kBlock || Flush();
    }

    // Loops because pwrite may write fewer bytes than asked, and stops on an error or a zero
    // count. Pending bytes are cleared either way, so false means some were not written. With
    // nothing pending it returns true.
    bool Flush()
    {
        size_t done = 0;
        while (done < m_pending.size()) {
            const ssize_t n = ::pwrite(m_fd, m_pending.data() + done, m_pending.size() - done,
                                       m_pendingAt + static_cast<off_t>(done));
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        const bool written = done == m_pending.size();
        m_pending.clear();
        return written;
    }

    // Writes what is pending, syncs the file and renames it over the target (lock held). False
    // when that failed.
    bool Complete()
    {
        // No open file means already completed or abandoned. Flush and fsync come before close and
        // rename, so the target is replaced only by fully written data; any failure deletes the
        // part file. SyncFolderOf then persists the rename.
        if (m_fd < 0)
            return true;
        const bool synced = Flush() && ::fsync(m_fd) == 0;
        ::close(m_fd);
        m_fd = -1;
        if (!synced || ::rename(m_part.c_str(), m_path.c_str()) != 0) {
            ::unlink(m_part.c_str());
            return false;
        }
        SyncFolderOf(m_path);
        return true;
    }

    // Drops unwritten bytes, then closes and deletes the part file. The target file is never
    // touched.
    void Abandon()
    {
        m_pending.clear();
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
            ::unlink(m_part.c_str());
        }
    }

    // Guards the target, the descriptor and the pending buffer, which SetFileName, Receive and the
    // state changes all use.
    std::mutex m_mutex;
    std::u16string m_target;
    std::string m_path, m_part;
    DWORD m_mode = 0;
    int m_fd = -1;
    // Next offset for inputs that are not byte streams; reset at each start.
    uint64_t m_appended = 0;
    std::vector<uint8_t> m_pending; // bytes not yet written, for the file from m_pendingAt on
    off_t m_pendingAt = 0;
};

// --- file source ---

// Leaves the elements a vector grows by uninitialised: a clip's cache is filled by the decoder
// at once, and clearing it first cost a twentieth as much as the decoding.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    // A rebind of this allocator gives this allocator again rather than std::allocator<U>, so
    // containers keep the uninitialised construct.
    template <class U> struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    // Construction without arguments is default-initialisation, so resize leaves the new bytes
    // indeterminate. Calls with arguments construct normally.
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Load decodes a short file whole into m_cache, or keeps a reader for a longer one. Leaving
// Stopped starts a streaming thread that sends 50 ms chunks from m_position up to m_stop, paced
// ahead of the clock. Seeks and stop frames can be set from other threads while it streams.
class FileSource final : public FilterBase, public IFileSourceFilter, public SeekableSource {
public:
    // At 44100 Hz this is 1,323,000 frames.
    static constexpr uint64_t kCachedSeconds = 30;

    FileSource() : FilterBase(CLSID_AsyncReader) { AddPin(PINDIR_OUTPUT, u"Output"); }
    ~FileSource() override { StopThread(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    int StreamRank() const override { return RankSource; }

    // Anything after an unreadable path or a reader failure leaves the previous load's state as it
    // was; m_file is set only on success.
    HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) override
    {
        if (!pszFileName)
            return E_POINTER;
        const std::string path = WidePathToNative(pszFileName);
        if (::access(path.c_str(), R_OK) != 0)
            return HRESULT_FROM_WIN32(2); // ERROR_FILE_NOT_FOUND
        auto reader = AudioFileReader::OpenFile(path, false);
        if (!reader)
            return VFW_E_UNSUPPORTED_STREAM;
        m_format = reader->Format();
        const uint64_t cachedFrames = kCachedSeconds * m_format.samplesPerSec;
        // Short clips are decoded once and kept (their length is what decoding gives); longer
        // files are measured and decode while they play.
        if (reader->Frames() <= cachedFrames) {
            // Decoded straight into one buffer of the estimated size (plus a second's slack):
            // growing it piece by piece cost more than the decoding, in copies and in the
            // allocator handing memory back to the kernel and taking it again for every clip.
            // The estimate is the file's word: what is made for it up front stays small, a
            // buffer grows beyond that only with what really decodes.
            constexpr size_t kFirstBuffer = 1 << 20;
            const size_t align = m_format.BlockAlign();
            // For 16-bit stereo at 44100 Hz, BlockAlign is 4 and the limit is (1,323,000 + 44,100)
            // × 4 = 5,468,400 bytes. The piece stays 16384 for align 4; for align 6 it becomes
            // 16380, so pieces hold whole frames.
            const size_t limit = static_cast<size_t>((cachedFrames + m_format.samplesPerSec) * align);
            const size_t piece = 16384 - 16384 % align;
            // The first size is the smallest of 1 MiB, the limit and the estimate plus a second. A
            // 2 s clip (88,200 frames) starts at (88,200 + 44,100) × 4 = 529,200 bytes.
            m_cache.resize(std::min({kFirstBuffer, limit, static_cast<size_t>(reader->Frames() + m_format.samplesPerSec) * align}));
            size_t filled = 0;
            while (true) {
                if (m_cache.size() - filled < piece) // filled <= limit: this leaves room for a piece
                    m_cache.resize(std::min(limit + piece, m_cache.size() * 2));
                const size_t n = reader->Read(m_cache.data() + filled, piece);
                // A piece that would pass the limit is dropped together with the rest of the file.
                if (n == 0 || filled + n > limit)
                    break; // the end, or an estimate far off: the rest is not kept
                filled += n;
            }
            m_cache.resize(filled);
            // Duration is what actually decoded, in whole frames.
            m_frames = filled / align;
        } else {
            // A longer file must be measurable; the reader is kept for decoding while streaming.
            if (!reader->Measure())
                return VFW_E_UNSUPPORTED_STREAM;
            m_frames = reader->Frames();
            m_reader = std::move(reader);
        }
        // Each load plays to the end until SetStopFrame says otherwise.
        m_stop = m_frames;
        m_file = pszFileName;
        return S_OK;
    }
    // Returns the loaded name and fills pmt with the PCM type the output pin offers.
    HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override
    {
        if (!ppszFileName)
            return E_POINTER;
        *ppszFileName = TaskString(m_file);
        if (pmt)
            MediaFormat::Pcm(m_format).FillAm(*pmt);
        return S_OK;
    }

    // Offers nothing until a file has loaded; afterwards it offers the decoded PCM format.
    bool OutputFormat(Pin*, MediaFormat& format) override
    {
        if (m_file.empty())
            return false;
        format = MediaFormat::Pcm(m_format);
        return true;
    }

    uint32_t SampleRate() const override { return m_format.samplesPerSec; }
    uint64_t DurationFrames() const override { return m_frames; }
    uint64_t PositionFrames() const override { return m_position.load(); }
    uint64_t StopFrame() const override { return m_stop.load(); }
    // Clamps to the duration. m_seeked tells the streaming thread that the position changed while
    // a chunk was going out.
    void SeekFrames(uint64_t current) override
    {
        m_position = std::min(current, m_frames);
        m_seeked = true;
    }
    void SetStopFrame(uint64_t stop) override { m_stop = std::min(stop, m_frames); }
    // Sets quit and wakes a thread waiting in WaitUntilRunning before the graph stops the filters.
    void BeginStop() override
    {
        m_quit = true;
        WakeStateWaiters();
    }

protected:
    HRESULT QueryOther(REFIID riid, void** ppv) override
    {
        if (riid == IID_IFileSourceFilter) {
            *ppv = static_cast<IFileSourceFilter*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // Stop joins the thread, which also ends the stream. Leaving Stopped starts a fresh thread and
    // resets stream time to 0 but keeps m_position, so a run resumes where it stopped or was
    // seeked. Pause and Run are seen by the thread through WaitUntilRunning.
    HRESULT OnStateChange(FILTER_STATE from, FILTER_STATE to) override
    {
        if (to == State_Stopped) {
            StopThread();
            return S_OK;
        }
        if (from == State_Stopped) {
            m_quit = false;
            m_ended = false;
            m_streamFrames = 0;
            m_thread.Start([this] { Stream(); });
        }
        return S_OK;
    }

private:
    // Quit is set before the wake so a waiting thread sees it. Without the end-of-stream step, a
    // writer would never complete. m_ended starts true, so destroying a source that never ran
    // sends nothing.
    void StopThread()
    {
        m_quit = true;
        WakeStateWaiters();
        m_thread.Join();
        // A stream stopped before its end still ends, so writers complete what they have.
        if (!m_ended) {
            m_ended = true;
            EndAllOutputs();
        }
    }

    // Up to frames frames from frame on, their count in got (0 at the end): a cached clip's
    // where they lie in the cache, a longer file's decoded into buffer.
    const uint8_t* FramesAt(uint64_t frame, size_t frames, std::vector<uint8_t>& buffer, size_t& got)
    {
        // A cached clip returns a pointer into the cache without copying. A cache of 1000 frames
        // asked for 2205 from frame 990 gives 10. The reader seeks only when asked for a frame
        // other than its next one, so reading straight on never seeks.
        const size_t align = m_format.BlockAlign();
        if (!m_reader) {
            const uint64_t cached = m_cache.size() / align;
            frame = std::min(frame, cached);
            got = static_cast<size_t>(std::min<uint64_t>(frames, cached - frame));
            return m_cache.data() + frame * align;
        }
        if (m_readerFrame != frame) {
            m_reader->Seek(frame);
            m_readerFrame = frame;
        }
        buffer.resize(frames * align);
        // Bytes read are turned into whole frames; a trailing partial frame is not counted.
        got = m_reader->Read(buffer.data(), frames * align) / align;
        m_readerFrame += got;
        return buffer.data();
    }

    void Stream()
    {
        const uint32_t rate = m_format.samplesPerSec;
        // 44100 Hz gives 2205-frame chunks; rates below 20 still get one frame.
        const size_t chunk = std::max<uint32_t>(rate / 20, 1); // 50 ms
        std::vector<uint8_t> buffer;
        // Paced sources keep this far ahead of the clock, so the renderer never runs dry.
        constexpr REFERENCE_TIME kLead = 2000000;
        while (!m_quit.load()) {
            // Nothing goes out before the graph runs, nor while it is paused.
            if (!WaitUntilRunning(m_quit))
                break;
            const uint64_t position = m_position.load();
            const uint64_t stop = m_stop.load();
            // Zero frames are wanted once the position reaches the stop frame. FramesAt is then
            // skipped, got stays 0 and the loop ends the stream.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, stop > position ? stop - position : 0));
            size_t got = 0;
            const uint8_t* samples = want ? FramesAt(position, want, buffer, got) : nullptr;
            if (got == 0)
                break;
            // m_streamFrames counts frames sent this run, so times run on smoothly across seeks.
            // Chunks of 2205 frames at 44100 Hz are stamped 0–500,000, then 500,000–1,000,000.
            const REFERENCE_TIME start = static_cast<REFERENCE_TIME>(m_streamFrames * 10000000 / rate);
            const REFERENCE_TIME end = static_cast<REFERENCE_TIME>((m_streamFrames + got) * 10000000 / rate);
            // Paced, a chunk waits until the clock reaches its start minus 0.2 s. The chunk at
            // 1,000,000 goes out once ClockNow passes StreamStart − 1,000,000. Unpaced, chunks go
            // as fast as downstream takes them.
            while (Paced() && !m_quit.load() && ClockNow() < StreamStart() + start - kLead)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (m_quit.load())
                break;
            // Cleared before the delivery, so only a seek made during it is detected afterwards.
            m_seeked = false;
            Pins()[0]->Deliver(samples, got * m_format.BlockAlign(), start, end);
            m_streamFrames += got;
            // A seek made while this chunk went out wins over the chunk's advance.
            uint64_t expected = position;
            // The advance happens only if the position still holds the value read before
            // delivering.
            if (!m_seeked)
                m_position.compare_exchange_strong(expected, position + got);
        }
        // On quit, StopThread sends the end of stream instead, so it is never sent twice.
        if (!m_quit.load()) {
            m_ended = true;
            EndAllOutputs();
        }
    }

    std::u16string m_file;
    PcmFormat m_format;
    uint64_t m_frames = 0;
    // Filled only for clips of at most kCachedSeconds; empty when m_reader is set.
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> m_cache;
    std::unique_ptr<AudioFileReader> m_reader;
    // The frame the reader will decode next, so FramesAt can skip a seek.
    uint64_t m_readerFrame = 0;
    std::atomic<uint64_t> m_position{0};
    std::atomic<uint64_t> m_stop{0};
    std::atomic<bool> m_seeked{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_ended{true};
    uint64_t m_streamFrames = 0;
    StreamThread m_thread;
};

} // namespace

// --- compressors ---

namespace {
// The media type of a compressor's format (a WAVEFORMATEX: its tag names the subtype).
MediaFormat CodedFormat(const std::vector<uint8_t>& waveFormat)
{
    // The subtype is the PCM subtype with Data1 replaced by the little-endian format tag from
    // bytes 0 and 1. A block shorter than two bytes gives Data1 0.
    GUID subtype = MEDIASUBTYPE_PCM;
    subtype.Data1 = waveFormat.size() >= 2 ? static_cast<uint16_t>(waveFormat[0] | waveFormat[1] << 8) : 0;
    return MediaFormat::Coded(subtype, waveFormat);
}
} // namespace

// The output pin exposes IAMStreamConfig through its extra interface, and the first offered format
// is chosen. Only the MP3 form has a class id; the others use GUID_NULL.
CompressorFilter::CompressorFilter(std::string name, std::vector<std::vector<uint8_t>> formats, bool mp3)
    : FilterBase(mp3 ? CLSID_Mp3Compressor : GUID_NULL), m_friendlyName(std::move(name)), m_formats(std::move(formats)),
      m_mp3(mp3)
{
    AddPin(PINDIR_INPUT, u"Input");
    Pin* out = AddPin(PINDIR_OUTPUT, u"Output");
    out->extra = static_cast<IAMStreamConfig*>(this);
    out->extraIid = IID_IAMStreamConfig;
    if (!m_formats.empty())
        m_chosen = m_formats.front();
}

// Forwards to FilterBase so IAMStreamConfig and the filter share one reference count.
HRESULT CompressorFilter::QueryInterface(REFIID riid, void** ppv)
{
    return FilterBase::QueryInterface(riid, ppv);
}
ULONG CompressorFilter::AddRef()
{
    return FilterBase::AddRef();
}
ULONG CompressorFilter::Release()
{
    return FilterBase::Release();
}

// Only 16-bit PCM input is taken, whatever the rate or channel count.
bool CompressorFilter::CanAccept(Pin*, const MediaFormat& format)
{
    return format.IsPcm() && format.ToPcm().bitsPerSample == 16;
}

// Offers nothing until the input is connected and a full 18-byte format is chosen.
bool CompressorFilter::OutputFormat(Pin*, MediaFormat& format)
{
    if (!Pins()[0]->Peer() || m_chosen.size() < 18)
        return false;
    format = CodedFormat(m_chosen);
    return true;
}

// Refused once the output is connected. The wanted format matches an offered one on its first 16
// bytes, the WAVEFORMATEX before cbSize. The chosen bytes, extra bytes included, come from the
// offered list, not from the caller.
HRESULT CompressorFilter::SetFormat(AM_MEDIA_TYPE* pmt)
{
    if (!pmt)
        return E_POINTER;
    if (Pins()[1]->Peer())
        return VFW_E_ALREADY_CONNECTED;
    const MediaFormat wanted = MediaFormat::FromAm(*pmt);
    for (const auto& format : m_formats)
        if (wanted.format.size() >= 16 && format.size() >= 16 && std::equal(format.begin(), format.begin() + 16, wanted.format.begin())) {
            m_chosen = format;
            return S_OK;
        }
    return VFW_E_INVALIDMEDIATYPE;
}

// The caller frees the returned type with DeleteMediaType.
HRESULT CompressorFilter::GetFormat(AM_MEDIA_TYPE** ppmt)
{
    if (!ppmt)
        return E_POINTER;
    *ppmt = CodedFormat(m_chosen).NewAm();
    return S_OK;
}

HRESULT CompressorFilter::GetNumberOfCapabilities(int* piCount, int* piSize)
{
    if (!piCount || !piSize)
        return E_POINTER;
    *piCount = static_cast<int>(m_formats.size());
    *piSize = sizeof(AUDIO_STREAM_CONFIG_CAPS);
    return S_OK;
}

// An index past the end returns S_FALSE. Each range is a single value: channels from bytes 2–3,
// bits from bytes 14–15, rate from the format. pSCC must hold the size that
// GetNumberOfCapabilities reports.
HRESULT CompressorFilter::GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC)
{
    if (!ppmt || !pSCC)
        return E_POINTER;
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_formats.size())
        return S_FALSE;
    const auto& format = m_formats[static_cast<size_t>(iIndex)];
    const MediaFormat f = CodedFormat(format);
    *ppmt = f.NewAm();
    AUDIO_STREAM_CONFIG_CAPS caps{};
    caps.guid = MEDIATYPE_Audio;
    const uint16_t channels = static_cast<uint16_t>(format[2] | format[3] << 8);
    const uint16_t bits = static_cast<uint16_t>(format[14] | format[15] << 8);
    caps.MinimumChannels = caps.MaximumChannels = channels;
    caps.ChannelsGranularity = 1;
    caps.MinimumBitsPerSample = caps.MaximumBitsPerSample = bits;
    caps.BitsPerSampleGranularity = 1;
    caps.MinimumSampleFrequency = caps.MaximumSampleFrequency = f.SamplesPerSec();
    caps.SampleFrequencyGranularity = 1;
    std::memcpy(pSCC, &caps, sizeof caps);
    return S_OK;
}

HRESULT CompressorFilter::QueryOther(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamConfig) {
        *ppv = static_cast<IAMStreamConfig*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Runs under the encode lock so no Receive sees a half-built encoder. The MP3 encoder is built on
// leaving Stopped, with kbit/s from the average byte rate: 16,000 bytes/s gives 128. Stop releases
// it. Other compressors keep no state here.
HRESULT CompressorFilter::OnStateChange(FILTER_STATE from, FILTER_STATE to)
{
    std::lock_guard lock(m_encodeMutex);
    if (from == State_Stopped && to != State_Stopped && m_mp3) {
        const PcmFormat in = Pins()[0]->Format().ToPcm();
        const MediaFormat out = MediaFormat::Coded(MEDIASUBTYPE_MP3, m_chosen);
        const uint16_t channels = static_cast<uint16_t>(m_chosen[2] | m_chosen[3] << 8);
        m_encoder = Mp3Encoder::Create(in, out.SamplesPerSec(), channels, out.AvgBytesPerSec() * 8 / 1000);
        if (!m_encoder)
            return VFW_E_INVALIDMEDIATYPE;
        m_ended = false;
    }
    if (to == State_Stopped)
        m_encoder.reset();
    return S_OK;
}

// The pass-through form forwards without the lock. An encode may buffer without output yet, and
// then nothing is delivered and S_OK returns. m_lastStop stamps the flushed tail.
HRESULT CompressorFilter::Receive(Pin*, const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    if (!m_mp3) // a scripted compressor passes its input on
        return Pins()[1]->Deliver(data, size, start, stop);
    std::lock_guard lock(m_encodeMutex);
    if (!m_encoder || m_ended)
        return S_FALSE;
    m_out.clear();
    if (!m_encoder->Encode(data, size, m_out))
        return E_FAIL;
    m_lastStop = stop;
    return m_out.empty() ? S_OK : Pins()[1]->Deliver(m_out.data(), m_out.size(), start, stop);
}

// The MP3 tail is flushed once, stamped at the last stop time, and m_ended makes later Receives
// refuse data. EndAllOutputs runs after the lock is released.
void CompressorFilter::EndOfStream(Pin*)
{
    {
        std::lock_guard lock(m_encodeMutex);
        if (m_mp3 && m_encoder && !m_ended) {
            m_out.clear();
            m_encoder->Flush(m_out);
            if (!m_out.empty())
                Pins()[1]->Deliver(m_out.data(), m_out.size(), m_lastStop, m_lastStop);
        }
        m_ended = true;
    }
    EndAllOutputs();
}

CompressorFilter* NewMp3Compressor()
{
    std::vector<std::vector<uint8_t>> formats;
    // Each MP3 format gets its wave-format chunk, and the first becomes the default choice.
    for (const auto& f : Mp3Formats()) {
        auto chunk = Mp3FormatChunk(f);
        formats.push_back(chunk);
    }
    return new CompressorFilter("MPEG Layer-3", std::move(formats), true);
}

// On a failed load the new source's only reference is released and filter is left untouched. On
// success the caller owns that reference.
HRESULT CreateFileSource(const std::u16string& path, FilterBase** filter)
{
    auto* source = new FileSource();
    const HRESULT hr = source->Load(path.c_str(), nullptr);
    if (FAILED(hr)) {
        source->Release();
        return hr;
    }
    *filter = source;
    return S_OK;
}

// The caller owns the one reference the new renderer starts with.
FilterBase* NewAudioRenderer()
{
    return new AudioRenderer();
}

namespace {
// Runs once during static initialisation, mapping each class id to a factory. The bool only gives
// the lambda a place to run; the compressor is made by NewMp3Compressor instead.
[[maybe_unused]] const bool g_registered = [] {
    RegisterPlatformClass(CLSID_NullRenderer, &CreateFilterAs<NullRenderer>);
    RegisterPlatformClass(CLSID_DSoundRender, &CreateFilterAs<AudioRenderer>);
    RegisterPlatformClass(CLSID_ACMWrapper, &CreateFilterAs<AcmWrapper>);
    RegisterPlatformClass(CLSID_WavDest, &CreateFilterAs<WavDest>);
    RegisterPlatformClass(CLSID_FileWriter, &CreateFilterAs<FileWriter>);
    RegisterPlatformClass(CLSID_AsyncReader, &CreateFilterAs<FileSource>);
    return true;
}();
} // namespace

} // namespace pellix::media
