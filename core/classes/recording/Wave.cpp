/*
 * Holds a PCM recording in one heap buffer described by a WAVEHDR, and moves it between memory, a
 * RIFF archive form with a 44-byte header, and the sound output. Initialise and FreeSamples keep
 * m_pBuffer, the header's lpData and dwBufferLength, and the sample count in step, and every other
 * method reaches the bytes through GetBuffer and GetBufferSize. StoreArchive and LoadArchive write
 * and read the archive form, packing the samples through two functions loaded from a library at
 * run time when compression is on. Play either saves a temporary file and hands it to PlaySound,
 * or opens the wave output and keeps two play blocks queued. In the second case the output's
 * callback refills the blocks through HandleWomDone until NoData ends the playback.
 */
#include "core/classes/recording/Wave.h"

#include "core/classes/app/WinAppEx.h"
#include "platform/base/Archive.h"
#include "platform/base/CmdTarget.h"
#include "core/classes/values/DiskPath.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Module.h"
#include "platform/media/PlaySound.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

IMPLEMENT_SERIAL(CWave, CObject, 1)

namespace {

// Writes v least significant byte first, which is the byte order of every RIFF field, so the
// header does not depend on the host's byte order. Example: 0x12345678 gives the bytes 78 56 34
// 12.
void PutLe32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}
void PutLe16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
// Reads back what PutLe32 wrote; each byte is cast to DWORD before shifting, so p[3] << 24 is not
// done in int.
DWORD GetLe32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}
WORD GetLe16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

// The wait cursor while a recording goes to or comes from a file; ended on every way out.
class WaitCursor {
public:
    WaitCursor() { m_target.BeginWaitCursor(); }
    ~WaitCursor() { m_target.EndWaitCursor(); }

private:
    CCmdTarget m_target;
};

// Deflate packs at most about 1032:1; a stated size beyond that cannot come from the packer
// and is refused before anything is allocated for it.
constexpr uint64_t kMaxPackRatio = 1032;

} // namespace

CWave::CWave()
{
    // The header gives the two atomic busy flags no initial value, so both are set to idle here.
    m_bBlockBusy[0] = 0;
    m_bBlockBusy[1] = 0;
}

// Delegates to the default constructor so every member holds its initial value before operator=
// frees and copies. The callback, playback state and compression library are not copied.
CWave::CWave(const CWave& other) : CWave()
{
    operator=(other);
}

CWave::~CWave()
{
    // Playback is stopped and the device closed before the play blocks and the buffer are freed,
    // because the output callback holds this pointer.
    if (m_hWaveOut) {
        Stop();
        Close();
        if (m_hWaveOut) {
            // The device refused to close although it was reset; it must not call back into
            // an object that is gone.
            waveOutReset(m_hWaveOut);
            waveOutClose(m_hWaveOut);
        }
    }
    // Releases the compression library, then the samples, then the temporary playback file if Play
    // made one.
    UnloadAPI();
    FreeSamples();
    DeleteTmpFile();
}

CWave& CWave::operator=(const CWave& other)
{
    if (this == &other)
        return *this;
    // Only the compression flag, the samples and their format are taken from the other object.
    m_bCompress = other.m_bCompress;
    FreeSamples();
    if (other.m_pBuffer) {
        // Initialise frees this buffer and allocates one sized from the other's format and count.
        // The copy takes the smaller of the two sizes, in case the other's buffer size differs
        // from what its format gives, as it can after LoadArchive. If Initialise fails, the object
        // is left empty.
        if (Initialise(other.m_WaveFormat, other.m_dwNumberOfSamples))
            std::memcpy(m_pBuffer.get(), other.m_pBuffer.get(), std::min(GetBufferSize(), other.GetBufferSize()));
    } else {
        // When the other side has no samples, only its format is taken, and this object stays
        // empty after FreeSamples.
        m_WaveFormat = other.m_WaveFormat;
        m_nBytesPerSample = other.m_nBytesPerSample;
    }
    return *this;
}

// Example: 1000 samples joined with 500 samples give a buffer for 1500 samples in the other's
// format, with the old bytes first.
CWave& CWave::operator+(const CWave& other)
{
    if (GetBufferSize() == 0) {
        *this = other;
        return *this;
    }
    if (other.GetBufferSize() == 0)
        return *this;
    // The old buffer is moved out first, because Initialise would free it. oldSize can still be
    // read afterwards because m_WaveHeader has not been cleared yet.
    std::unique_ptr<char[]> old = std::move(m_pBuffer);
    const DWORD oldSize = GetBufferSize();
    const uint64_t samples = static_cast<uint64_t>(m_dwNumberOfSamples) + other.m_dwNumberOfSamples;
    // The sum is taken in 64 bits so that two counts near 4294967295 cannot wrap to a small count.
    if (samples > 0xFFFFFFFFu || !Initialise(other.m_WaveFormat, static_cast<DWORD>(samples))) {
        // Too long to join: the object keeps what it had.
        m_pBuffer = std::move(old);
        // Initialise may already have cleared the header, so the pointer and size are set back by
        // hand.
        m_WaveHeader.lpData = m_pBuffer.get();
        m_WaveHeader.dwBufferLength = oldSize;
        return *this;
    }
    const DWORD size = GetBufferSize();
    // Both copies are clamped to the new size, because the buffer is sized from the other's format
    // and can hold fewer bytes than the two parts together; any room left over is zeroed. Example:
    // old 2000 bytes, other 1000, new size 3000 gives first 2000, second 1000, and nothing zeroed.
    const DWORD first = std::min(oldSize, size);
    const DWORD second = std::min(other.GetBufferSize(), size - first);
    std::memcpy(m_pBuffer.get(), old.get(), first);
    std::memcpy(m_pBuffer.get() + first, other.m_pBuffer.get(), second);
    std::memset(m_pBuffer.get() + first + second, 0, size - first - second);
    return *this;
}

CWave& CWave::operator+=(const CWave& other)
{
    return operator+(other);
}

void CWave::FreeSamples()
{
    m_pBuffer.reset();
    m_WaveHeader = WAVEHDR{};
    m_dwNumberOfSamples = 0;
}

BOOL CWave::Initialise(const WAVEFORMATEX& given, DWORD samples)
{
    // Works on a copy, so that passing this object's own m_WaveFormat does not make the memcpy
    // below copy a struct onto itself.
    const WAVEFORMATEX format = given; // may be this object's own format
    FreeSamples();
    // Only the first 16 bytes of the format are taken, up to and including wBitsPerSample; cbSize
    // is then set on its own rather than copied.
    std::memcpy(&m_WaveFormat, &format, 16);
    m_WaveFormat.cbSize = 18;
    m_nBytesPerSample = format.wBitsPerSample / 8;
    // Computed in 64 bits. Example: 2 channels, 16 bits and 44100 samples give 2 * 16 * 44100 / 8
    // = 176400 bytes.
    const uint64_t size = static_cast<uint64_t>(format.nChannels) * format.wBitsPerSample * samples / 8;
    if (size > 0xFFFFFFFFu)
        return FALSE;
    // A size of 0 still allocates one byte, so a successful Initialise always leaves m_pBuffer set
    // and GetIntStatus at 1, while dwBufferLength stays 0.
    m_pBuffer.reset(new (std::nothrow) char[size ? size : 1]);
    if (!m_pBuffer)
        return FALSE;
    m_dwNumberOfSamples = samples;
    m_WaveHeader.lpData = m_pBuffer.get();
    m_WaveHeader.dwBufferLength = static_cast<DWORD>(size);
    return TRUE;
}

BOOL CWave::Initialise(const WAVEFORMATEX& format, double seconds)
{
    // Example: 8000 samples per second for 2.5 seconds gives 20000 samples. The test is written
    // negated so that NaN, which fails every comparison, is also refused.
    const double samples = format.nSamplesPerSec * seconds;
    if (!(samples >= 0.0) || samples > 4294967295.0)
        return FALSE;
    return Initialise(format, static_cast<DWORD>(samples));
}

void CWave::Uninitalise()
{
    FreeSamples();
    m_WaveFormat = WAVEFORMATEX{};
}

DWORD CWave::GetDuration() const
{
    if (m_WaveFormat.nSamplesPerSec == 0)
        return 0;
    // The count is multiplied in 64 bits before dividing. Example: 22050 samples at 44100 per
    // second give 500 ms.
    return static_cast<DWORD>(static_cast<uint64_t>(m_dwNumberOfSamples) * 1000 / m_WaveFormat.nSamplesPerSec);
}

short CWave::GetData(int index) const
{
    // The index is checked against the sample count first, then its byte offset against the
    // buffer, because the count and the buffer size can disagree.
    if (index < 0 || static_cast<DWORD>(index) >= m_dwNumberOfSamples || !m_pBuffer)
        return 0;
    const uint64_t at = static_cast<uint64_t>(index) * m_nBytesPerSample;
    if (at + m_nBytesPerSample > GetBufferSize())
        return 0;
    const BYTE* p = GetBuffer() + at;
    if (m_nBytesPerSample == 1)
        return static_cast<short>(static_cast<signed char>(p[0]));
    if (m_nBytesPerSample == 2)
        return static_cast<short>(GetLe16(p));
    return 0;
}

int CWave::SetAt(const CWave& source, DWORD position, DWORD length)
{
    // A length of 0 means the bytes the device reported as recorded into source, or the whole of
    // source's buffer if none were reported.
    if (length == 0)
        length = source.m_WaveHeader.dwBytesRecorded ? source.m_WaveHeader.dwBytesRecorded : source.GetBufferSize();
    // The end is summed in 64 bits so that a position near the top of the DWORD range cannot wrap
    // past the check.
    if (static_cast<uint64_t>(position) + length > GetBufferSize() || length > source.GetBufferSize())
        return 0;
    if (length)
        std::memcpy(GetBuffer() + position, source.GetBuffer(), length);
    return 1;
}

// --- Compression library

int CWave::EnableCompression(int on)
{
    // Switching on needs the library and switching off releases it. When loading fails,
    // m_bCompress keeps its old value.
    if (on) {
        if (!LoadAPI())
            return 0;
    } else {
        UnloadAPI();
    }
    m_bCompress = on ? 1 : 0;
    return 1;
}

int CWave::LoadAPI()
{
    // The library is loaded once per object; a later call finds both pointers set and returns at
    // once.
    if (APILoaded())
        return 1;
    m_hCompressLib = LoadLibraryEx("cramwell.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hCompressLib)
        return 0;
    // The cast goes through void* to turn the procedure address into the zip function type.
    m_pfnZip = reinterpret_cast<WAVE_ZIP_FUNCTION>(reinterpret_cast<void*>(GetProcAddress(m_hCompressLib, "ZipMemoryBlock")));
    m_pfnUnZip = reinterpret_cast<WAVE_ZIP_FUNCTION>(reinterpret_cast<void*>(GetProcAddress(m_hCompressLib, "UnZipMemoryBlock")));
    // Both functions are needed. If either one is missing, the library is freed, so the object is
    // never left half loaded.
    if (!APILoaded()) {
        UnloadAPI();
        return 0;
    }
    return 1;
}

void CWave::UnloadAPI()
{
    if (m_hCompressLib)
        FreeLibrary(m_hCompressLib);
    m_hCompressLib = nullptr;
    m_pfnZip = nullptr;
    m_pfnUnZip = nullptr;
}

// The library is loaded on first use, so packing works even when EnableCompression was never
// called.
int CWave::ZipMemoryBlock(const void* source, DWORD sourceLength, void* target, DWORD* targetLength)
{
    if (!LoadAPI())
        return 0;
    return m_pfnZip(source, sourceLength, target, targetLength);
}

int CWave::UnZipMemoryBlock(const void* source, DWORD sourceLength, void* target, DWORD* targetLength)
{
    if (!LoadAPI())
        return 0;
    return m_pfnUnZip(source, sourceLength, target, targetLength);
}

// --- Archive form

void CWave::GetWaveFileHeader(BYTE header[44]) const
{
    // Builds a 16-byte fmt chunk for one PCM channel at the stored rate, using m_nBytesPerSample
    // as the block align and as the bytes-per-second factor. Example: 2-byte samples at 8000 per
    // second give 16000 bytes per second, block align 2 and 16 bits. The RIFF size is 36 plus the
    // data size, which counts the bytes after the size field.
    const DWORD size = GetBufferSize();
    const WORD bytes = static_cast<WORD>(m_nBytesPerSample);
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36 + size);
    // The lower-case form tag marks a packed body; LoadArchive checks for exactly this tag to know
    // it must unpack.
    std::memcpy(header + 8, m_bCompress ? "wave" : "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);
    PutLe16(header + 22, 1);
    PutLe32(header + 24, m_WaveFormat.nSamplesPerSec);
    PutLe32(header + 28, m_WaveFormat.nSamplesPerSec * bytes);
    PutLe16(header + 32, bytes);
    PutLe16(header + 34, static_cast<WORD>(bytes * 8));
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, size);
}

void CWave::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreArchive(ar);
    else
        LoadArchive(ar);
}

void CWave::StoreArchive(CArchive& ar)
{
    BYTE header[kHeaderSize];
    const DWORD size = GetBufferSize();
    // The first attempt packs into a buffer as large as the samples. On failure the library may
    // report in length the room it needs.
    if (m_bCompress && size) {
        DWORD capacity = size;
        std::unique_ptr<BYTE[]> packed(new (std::nothrow) BYTE[capacity]);
        DWORD length = capacity;
        int ok = packed && ZipMemoryBlock(GetBuffer(), size, packed.get(), &length);
        if (!ok && length) {
            // The library names the room a second attempt needs.
            capacity = length;
            packed.reset(new (std::nothrow) BYTE[capacity]);
            length = capacity;
            ok = packed && ZipMemoryBlock(GetBuffer(), size, packed.get(), &length);
        }
        // A success flag alone is not enough: the reported length must also fit the buffer that
        // was handed out.
        if (ok && length <= capacity) {
            GetWaveFileHeader(header);
            // The data size field holds the packed length, and the unpacked size follows the
            // header as a DWORD before the packed bytes; LoadArchive reads them in this same
            // order.
            PutLe32(header + 40, length);
            ar.Write(header, kHeaderSize);
            ar << static_cast<DWORD>(size);
            ar.Write(packed.get(), length);
            return;
        }
        // Packing failed twice: the plain form, and the recording stays unpacked from now on.
        m_bCompress = 0;
    }
    // The plain form is the 44-byte header followed by the samples as they are.
    GetWaveFileHeader(header);
    ar.Write(header, kHeaderSize);
    if (size)
        ar.Write(GetBuffer(), size);
}

void CWave::LoadArchive(CArchive& ar)
{
    // The object is emptied first, so a thrown exception leaves it without samples rather than
    // half loaded.
    Uninitalise();
    BYTE header[kHeaderSize];
    ar.EnsureRead(header, kHeaderSize);
    if (std::memcmp(header, "RIFF", 4) != 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    const DWORD dataLength = GetLe32(header + 40);
    // A header with no data leaves the object empty, with its format cleared as well.
    if (dataLength == 0)
        return;

    const WORD channels = GetLe16(header + 22);
    const DWORD rate = GetLe32(header + 24);
    const WORD blockAlign = GetLe16(header + 32);
    const WORD bits = GetLe16(header + 34);
    // The sample count divides by these, and a sample narrower than a byte per channel could
    // not be stored again: such a header describes no recording of ours.
    if (channels == 0 || blockAlign == 0 || bits / (channels * 8) == 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);

    // A remaining length of (ULONGLONG)-1 is treated as unknown, and the size checks against it
    // are then skipped.
    const ULONGLONG remaining = ar.GetRemainingLength();
    std::unique_ptr<char[]> samples;
    DWORD size = 0;
    const bool packed = std::memcmp(header + 8, "wave", 4) == 0;
    if (packed) {
        DWORD unpackedSize = 0;
        ar >> unpackedSize;
        // The 4 bytes of unpackedSize are already read, so the packed data must fit in what
        // remains after them. The min keeps the subtraction from wrapping when fewer than 4 bytes
        // remained.
        if (remaining != static_cast<ULONGLONG>(-1) && dataLength > remaining - std::min<ULONGLONG>(remaining, 4))
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        // Example: a packed block of 1000 bytes may claim at most 1000 * 1032 + 64 = 1032064
        // unpacked bytes.
        if (unpackedSize == 0 || unpackedSize > static_cast<uint64_t>(dataLength) * kMaxPackRatio + 64)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        std::unique_ptr<BYTE[]> source(new (std::nothrow) BYTE[dataLength]);
        samples.reset(new (std::nothrow) char[unpackedSize]);
        if (!source || !samples)
            AfxThrowMemoryException();
        ar.EnsureRead(source.get(), dataLength);
        // A block that cannot be unpacked (damaged, or no library) makes the recording
        // unreadable rather than silently wrong.
        DWORD produced = unpackedSize;
        // The unpacked length must match the stated size exactly; a shorter result would leave
        // part of the samples unwritten.
        if (!UnZipMemoryBlock(source.get(), dataLength, samples.get(), &produced) || produced != unpackedSize)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        size = unpackedSize;
    } else {
        if (remaining != static_cast<ULONGLONG>(-1) && dataLength > remaining)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        samples.reset(new (std::nothrow) char[dataLength]);
        if (!samples)
            AfxThrowMemoryException();
        ar.EnsureRead(samples.get(), dataLength);
        size = dataLength;
    }

    // Loading a packed archive turns compression on, so storing the recording again packs it
    // again.
    m_bCompress = packed ? 1 : 0;
    m_pBuffer = std::move(samples);
    m_WaveHeader.lpData = m_pBuffer.get();
    m_WaveHeader.dwBufferLength = size;
    // The count is the data size divided by block align times channels, as written in the header.
    // Example: 4000 bytes, block align 2 and 1 channel give 2000.
    m_dwNumberOfSamples = size / (static_cast<DWORD>(blockAlign) * channels);
    m_WaveFormat.wFormatTag = WAVE_FORMAT_PCM;
    m_WaveFormat.nChannels = channels;
    m_WaveFormat.wBitsPerSample = bits;
    m_WaveFormat.nSamplesPerSec = rate;
    // Block align and bytes per second are recomputed from channels and bits rather than read from
    // the header. Example: 1 channel, 16 bits and 8000 per second give block align 2, 16000 bytes
    // per second and m_nBytesPerSample 2.
    m_WaveFormat.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    m_WaveFormat.nAvgBytesPerSec = rate * m_WaveFormat.nBlockAlign;
    m_WaveFormat.cbSize = 18;
    m_nBytesPerSample = bits / (channels * 8);
}

void CWave::Write(CFile& file)
{
    WaitCursor wait;
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    // Close flushes the archive's buffered bytes to the file before the archive goes out of scope.
    ar.Close();
}

void CWave::Read(CFile& file)
{
    if (file.GetLength() == 0)
        return;
    WaitCursor wait;
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    // Unread buffered bytes go back to the file, which stays right after the recording.
    ar.Close();
}

void CWave::SaveText(CString path)
{
    CString text;
    // The count is limited by both the sample count and the buffer size, and each byte gives one
    // line, not each sample. Example: the byte 0xFF gives "-1", a tab, then "255".
    const DWORD count = std::min(m_dwNumberOfSamples, GetBufferSize());
    for (DWORD i = 0; i < count; ++i) {
        const BYTE b = GetBuffer()[i];
        CString line;
        line.Format("%d\t%u\r\n", static_cast<int>(static_cast<signed char>(b)), static_cast<unsigned>(b));
        text += line;
    }
    // Written beside the target first, so a failed dump leaves no half file behind.
    CString temporary;
    try {
        CFile file;
        temporary = pellix::core::OpenTemporaryBeside(file, path);
        file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
        file.Close();
        // The finished file replaces any old one in a single move. A failed move is turned into an
        // exception so that the catch removes the temporary file.
        if (!MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING))
            AfxThrowFileException(CFileException::genericException, -1, path);
    } catch (CException* e) {
        DeleteFile(temporary);
        e->ReportError();
        e->Delete();
    }
}

void CWave::DeleteTmpFile()
{
    if (!m_strTmpFile.IsEmpty())
        DeleteFile(m_strTmpFile);
    // The name is cleared even when deletion fails, so the same file is not tried again.
    m_strTmpFile.Empty();
}

// --- Playback

void CWave::SetCallback(WAVE_STATUS_CALLBACK callback, CWnd* window, DWORD value)
{
    m_pCallback = callback;
    m_pCallbackWnd = window;
    m_dwCallbackValue = value;
}

void CWave::ReportStatus(WAVE_STATUS status)
{
    // A new playback clears the flag so that its first stop is reported. The exchange then lets
    // exactly one status 1 through per playback, from Stop, NoData or the file path, whichever
    // comes first on whichever thread.
    if (status == WAVE_STATUS_PLAY)
        m_bStopReported = 0;
    if (status == WAVE_STATUS_STOP && m_bStopReported.exchange(1))
        return;
    if (m_pCallback)
        m_pCallback(this, m_pCallbackWnd, status, m_dwCallbackValue);
}

// Runs on the sound output's thread; instance is the this pointer given to waveOutOpen. WOM_OPEN
// is ignored because Play calls HandleWomOpen itself.
void CWave::CALLBACK_WaveOutProc(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto* self = reinterpret_cast<CWave*>(instance);
    if (!self)
        return;
    if (msg == WOM_CLOSE)
        self->HandleWomClose();
    else if (msg == WOM_DONE)
        self->HandleWomDone(reinterpret_cast<WAVEHDR*>(param1));
}

int CWave::Play(int throughFile, DWORD startByte)
{
    // Any playback in progress is stopped first; an open device stays open and is reused.
    Stop();
    m_bPlayThroughFile = throughFile;
    if (throughFile) {
        const int saved = m_bCompress;
        // Compression is off while the temporary file is saved, and it is restored on every way
        // out of this branch.
        m_bCompress = 0;
        DeleteTmpFile();
        CString folder;
        if (CWinAppEx* app = AfxGetAppEx())
            folder = app->GetTempPathA();
        // Falls back to the system temporary folder when the application gives none.
        if (folder.IsEmpty()) {
            char buffer[MAX_PATH] = {};
            GetTempPath(MAX_PATH, buffer);
            folder = buffer;
        }
        char name[MAX_PATH] = {};
        int result = 0;
        if (!folder.IsEmpty() && GetTempFileName(folder, "~Morvath", 0, name)) {
            // The unique name is kept; the sound goes into name + ".wav".
            DeleteFile(name);
            m_strTmpFile = CString(name) + ".wav";
            if (OnSaveDocument(m_strTmpFile, FALSE)) {
                ReportStatus(WAVE_STATUS_PLAY);
                // SND_ASYNC returns at once, so the stop status follows immediately while the
                // sound may still be playing.
                result = PlaySound(m_strTmpFile, nullptr, SND_ASYNC | SND_NODEFAULT | SND_FILENAME);
                ReportStatus(WAVE_STATUS_STOP);
            }
        }
        m_bCompress = saved;
        return result;
    }

    // On the device path, startByte must lie inside the samples. Example: startByte 10000 starts
    // from block 10000 / 4096 = 2.
    if (startByte >= GetBufferSize())
        return 0;
    m_dwStartBlock = startByte / kPlayBlockSize;
    m_bPlaying = 1;
    m_bStopReported = 0;
    // The device is opened once in this object's format and kept for later plays; only Close
    // releases it.
    if (!m_hWaveOut) {
        WAVEOUTCAPS caps{};
        if (waveOutGetDevCaps(WAVE_MAPPER, &caps, sizeof(caps)) != MMSYSERR_NOERROR) {
            m_bPlaying = 0;
            return 0;
        }
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &m_WaveFormat, reinterpret_cast<DWORD_PTR>(&CALLBACK_WaveOutProc),
                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION | WAVE_ALLOWSYNC) != MMSYSERR_NOERROR) {
            m_bPlaying = 0;
            return 0;
        }
        m_hWaveOut = device;
        ReportStatus(WAVE_STATUS_PLAY);
    }
    HandleWomOpen();
    bool ended = false;
    {
        std::lock_guard lock(m_playMutex);
        // Blocks start and start+1 go into slots 0 and 1, and m_dwPlayPosition holds the last
        // queued block number, which HandleWomDone increments. The lock keeps the callback for an
        // early-finished block from refilling before both slots are queued.
        m_dwPlayPosition = m_dwStartBlock + 1;
        const UINT first = FillBlock(0, m_dwStartBlock);
        FillBlock(1, m_dwStartBlock + 1);
        // If the first block could not be queued and the second is not busy, nothing is playing
        // and no callback will come, so the end is reported here.
        ended = first != 0 && !m_bBlockBusy[1];
    }
    if (ended) {
        NoData();
        return 0;
    }
    return 1;
}

UINT CWave::FillBlock(int i, DWORD blockNumber)
{
    // The slot is marked busy before queuing, and the flag is cleared on every path that does not
    // leave a block with the device.
    m_bBlockBusy[i] = 1;
    if (!m_pPlayBlock[i]) {
        auto block = std::make_unique<CWave>();
        // Each slot owns a CWave of exactly kPlayBlockSize bytes in this format, created on first
        // use and kept until Close or RemoveBuffer. Example: 16-bit stereo has 4-byte frames,
        // giving 1024 samples and 4096 bytes; 3-byte frames give 1365 samples and 4095 bytes,
        // which fails with MMSYSERR_NOMEM.
        const DWORD frame = m_WaveFormat.nBlockAlign ? m_WaveFormat.nBlockAlign : 1;
        if (!block->Initialise(m_WaveFormat, kPlayBlockSize / frame) || block->GetBufferSize() != kPlayBlockSize) {
            m_bBlockBusy[i] = 0;
            return MMSYSERR_NOMEM;
        }
        m_pPlayBlock[i] = std::move(block);
    }
    CWave& block = *m_pPlayBlock[i];
    // The header is prepared before the end check, so a slot that returns 1 is still prepared;
    // Close unprepares both slots.
    MMRESULT result = waveOutPrepareHeader(m_hWaveOut, &block.m_WaveHeader, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
        m_bBlockBusy[i] = 0;
        return result;
    }
    const uint64_t offset = static_cast<uint64_t>(blockNumber) * kPlayBlockSize;
    if (offset >= GetBufferSize()) {
        m_bBlockBusy[i] = 0;
        return 1;
    }
    // The last block is padded with zeros to the full 4096 bytes. Example: with 10000 bytes, block
    // 2 starts at 8192, copies 1808 bytes and adds 2288 zeros.
    const DWORD count = static_cast<DWORD>(std::min<uint64_t>(kPlayBlockSize, GetBufferSize() - offset));
    std::memcpy(block.GetBuffer(), GetBuffer() + offset, count);
    std::memset(block.GetBuffer() + count, 0, kPlayBlockSize - count);
    result = waveOutWrite(m_hWaveOut, &block.m_WaveHeader, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR)
        m_bBlockBusy[i] = 0;
    return result;
}

int CWave::IsBufferNumber(DWORD i, WAVEHDR* header) const
{
    // Matches the header the device returned against the WAVEHDR owned by that slot's block.
    return i < 2 && m_pPlayBlock[i] && header == &m_pPlayBlock[i]->m_WaveHeader ? 1 : 0;
}

void CWave::RemoveBuffer(DWORD i)
{
    if (i < 2)
        m_pPlayBlock[i].reset();
}

// Both are empty hooks that derived classes may fill.
void CWave::HandleWomOpen() {}

void CWave::HandleWomClose() {}

void CWave::HandleWomDone(WAVEHDR* header)
{
    // Playback through a file uses no blocks.
    if (m_bPlayThroughFile)
        return;
    bool ended = false;
    {
        std::lock_guard lock(m_playMutex);
        // A header that belongs to neither slot is ignored.
        const int i = IsBufferNumber(0, header) ? 0 : IsBufferNumber(1, header) ? 1 : -1;
        if (i < 0)
            return;
        if (m_bPlaying) {
            // Each finished block queues the next number into the slot it frees, so the slots
            // alternate: slot 0 plays blocks s, s+2, s+4, and slot 1 plays s+1, s+3.
            const DWORD next = ++m_dwPlayPosition;
            m_bBlockBusy[i] = 0;
            // The end is reached when this block found nothing more and the other one has
            // already come back: only then has the last sample been heard.
            if (FillBlock(i, next) != MMSYSERR_NOERROR)
                ended = !m_bBlockBusy[1 - i];
        } else {
            // After Stop no more blocks are queued; the end is reported once both slots have come
            // back.
            m_bBlockBusy[i] = 0;
            ended = !m_bBlockBusy[0] && !m_bBlockBusy[1];
        }
    }
    if (ended)
        NoData();
}

void CWave::NoData()
{
    // Clears the play state for the next Play. ReportStatus sends status 1 only if none was sent
    // yet for this playback.
    m_bPlaying = 0;
    m_bBlockBusy[0] = 0;
    m_bBlockBusy[1] = 0;
    ReportStatus(WAVE_STATUS_STOP);
}

int CWave::Stop()
{
    // PlaySound with no sound stops whatever it is playing.
    if (m_bPlayThroughFile)
        return PlaySound(nullptr, nullptr, 0);
    if (m_hWaveOut) {
        {
            std::lock_guard lock(m_playMutex);
            // m_bPlaying is cleared under the lock so that a refill already in progress finishes
            // first. waveOutReset then returns every queued block, and HandleWomDone sees
            // m_bPlaying at 0 and queues no more.
            m_bPlaying = 0;
        }
        ReportStatus(WAVE_STATUS_STOP);
        waveOutReset(m_hWaveOut);
    }
    return 0;
}

int CWave::Pause()
{
    if (!m_hWaveOut)
        return 0;
    ReportStatus(WAVE_STATUS_PAUSE);
    return waveOutPause(m_hWaveOut) == MMSYSERR_NOERROR ? 1 : 0;
}

int CWave::Resume()
{
    if (!m_hWaveOut)
        return 0;
    ReportStatus(WAVE_STATUS_RESUME);
    return waveOutRestart(m_hWaveOut) == MMSYSERR_NOERROR ? 1 : 0;
}

void CWave::Close()
{
    if (m_bPlayThroughFile || !m_hWaveOut)
        return;
    // Headers are unprepared before closing. If the device refuses to close, the blocks and the
    // handle are kept, so the destructor can reset it and try again.
    for (auto& block : m_pPlayBlock)
        if (block)
            waveOutUnprepareHeader(m_hWaveOut, &block->m_WaveHeader, sizeof(WAVEHDR));
    if (waveOutClose(m_hWaveOut) != MMSYSERR_NOERROR)
        return;
    m_pPlayBlock[0].reset();
    m_pPlayBlock[1].reset();
    m_hWaveOut = nullptr;
}

int CWave::SetPlayPosition(DWORD byte)
{
    if (byte >= GetBufferSize())
        return 0;
    // Stores the block index of byte. Example: byte 9000 gives block 2.
    m_dwPlayPosition = byte / kPlayBlockSize;
    return 1;
}

DWORD CWave::GetPlayPosition() const
{
    const DWORD bytes = m_nBytesPerSample > 0 ? static_cast<DWORD>(m_nBytesPerSample) : 1;
    // Multiplies the stored block number by the block size and divides by bytes per sample.
    // Example: block 2 with 2-byte samples gives 2 * 4096 / 2 = 4096.
    return static_cast<DWORD>(static_cast<uint64_t>(m_dwPlayPosition.load()) * kPlayBlockSize / bytes);
}
