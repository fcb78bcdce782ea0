/*
 * Tests the exception classes: message formatting into caller buffers without overrun, throwing by
 * pointer with runtime class identity, mapping errno values to OS errors and causes, ReportError
 * through a scripted sink, and translation of message templates on the translator's own thread.
 */
#include "platform/base/Exception.h"
#include "platform/base/MessageSink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

TEST(Exception, GetErrorMessageNeverWritesPastTheBuffer)
{
    // The full message is the reference from which each truncated buffer must be a prefix.
    CFileException e(CFileException::fileNotFound, 2, "C:\\Texte\\Buch.book");
    const CString full = e.GetErrorMessage();
    EXPECT_EQ(full, "C:\\Texte\\Buch.book wurde nicht gefunden.");

    struct Case {
        UINT size;
        size_t written; // characters before the terminator
    };
    // Size 1 holds only the terminator, size 5 holds four characters, a size equal to the length
    // drops the last character, and one more holds all of them.
    const Case cases[] = {{1, 0}, {5, 4}, {static_cast<UINT>(full.GetLength()), full.GetLength() - 1u},
                          {static_cast<UINT>(full.GetLength() + 1), static_cast<size_t>(full.GetLength())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[64];
        // Filling the buffer with '#' makes any write at buffer[size] or beyond visible.
        std::memset(buffer, '#', sizeof(buffer));
        // Preset to 99 so that the test sees the help ID overwritten with 0.
        UINT help = 99;
        EXPECT_TRUE(e.GetErrorMessage(buffer, c.size, &help));
        EXPECT_EQ(std::strlen(buffer), c.written);
        EXPECT_EQ(std::strncmp(buffer, full, c.written), 0);
        EXPECT_EQ(buffer[c.size], '#');
        EXPECT_EQ(help, 0u);
    }
    char untouched = '#';
    // With size 0, nothing is written, not even a terminator, and the call still succeeds.
    EXPECT_TRUE(e.GetErrorMessage(&untouched, 0));
    EXPECT_EQ(untouched, '#');
}

TEST(Exception, ThrownByPointerCaughtAsBaseAndTypedByRuntimeClass)
{
    struct Case {
        void (*raise)();
        CRuntimeClass* cls;
    };
    const Case cases[] = {
        {[] { AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, "a"); }, RUNTIME_CLASS(CFileException)},
        {[] { AfxThrowArchiveException(CArchiveException::badSchema, "a"); }, RUNTIME_CLASS(CArchiveException)},
        {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException)},
        {[] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException)},
        {[] { AfxThrowInvalidArgException(); }, RUNTIME_CLASS(CInvalidArgException)},
        {[] { AfxThrowUserException(); }, RUNTIME_CLASS(CUserException)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->m_lpszClassName);
        try {
            c.raise();
            ADD_FAILURE() << "no exception";
        } catch (CException* e) {
            // Each helper throws the exact class listed, and every one is caught through a
            // CException pointer.
            EXPECT_EQ(e->GetRuntimeClass(), c.cls);
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
            e->Delete(); // the shared memory exception survives this
        }
    }
}

TEST(Exception, OsErrorsMapToCauses)
{
    struct Case {
        int err;
        LONG os;
        int cause;
    };
    // Each row is checked in both steps: errno to OS error, then OS error to cause.
    const Case cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ENOTDIR, ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {EACCES, ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ENOSPC, ERROR_DISK_FULL, CFileException::diskFull},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(CFileException::ErrnoToOsError(c.err), c.os);
        EXPECT_EQ(CFileException::OsErrorToException(c.os), c.cause);
    }
    // The sharing violation has no errno row, so only the second step is checked.
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_SHARING_VIOLATION), CFileException::sharingViolation);
}

TEST(Exception, ReportErrorShowsTheMessageOrAFallback)
{
    pellix::ScriptedSink sink;
    pellix::ScopedMessageSink scope(&sink);
    CArchiveException archive(CArchiveException::badClass, "h.hal");
    archive.ReportError();
    CException plain(FALSE);
    plain.ReportError();
    CUserException user(FALSE);
    user.ReportError();
    // Three reports but only two shown: the user exception stays silent, and a plain CException
    // still gets a non-empty fallback text.
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_GE(sink.shown()[0].text.Find("h.hal"), 0);
    EXPECT_EQ(sink.shown()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FALSE(sink.shown()[1].text.IsEmpty());
}

// The messages are translated on the thread whose translation table it is, the name put in after
// (a file named like a message stays as it is); another thread reads no table and gets the German.
TEST(Exception, MessagesFollowTheInterfaceLanguageOnTheTranslatorsThreadOnly)
{
    pellix::SetTextTranslator([](CString& text) {
        if (text == "Der Zugriff auf %1 wurde verweigert.")
            text = "Access to %1 was denied.";
        else if (text == "Unbenannt")
            text = "Untitled";
    });
    // A file named like a table entry stays untranslated, because the name goes in after the
    // template is translated. An empty name becomes the default name, which is translated only on
    // this thread.
    const struct {
        const char* name;
        const char* here;
        const char* elsewhere;
    } cases[] = {
        {"Unbenannt", "Access to Unbenannt was denied.", "Der Zugriff auf Unbenannt wurde verweigert."},
        {"", "Access to Untitled was denied.", "Der Zugriff auf Unbenannt wurde verweigert."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CFileException denied(CFileException::accessDenied, ERROR_ACCESS_DENIED, c.name);
        EXPECT_EQ(denied.GetErrorMessage(), c.here);
        CString elsewhere;
        // join runs before the comparison, so elsewhere is fully written when it is read.
        std::thread([&] { elsewhere = denied.GetErrorMessage(); }).join();
        EXPECT_EQ(elsewhere, c.elsewhere);
    }
    pellix::SetTextTranslator(nullptr);
}
