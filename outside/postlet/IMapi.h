#pragma once
// One mail handed to the desktop's mail program: one recipient, subject, body and attachments.
// Send starts "xdg-email --utf8 --subject S --body B --attach FILE ... ADDRESS" with an argument
// vector (never a shell), the texts converted from Windows-1252 to UTF-8. The mail program
// shows the message; whether it is sent is the user's and that program's affair.
//
// What reaches the command is checked first, because the address comes from a homework file
// and the attachment's name from removable media:
// - the address must be local@domain: letters, digits and ". _ + -" before the "@", dotted
//   labels of letters, digits and "-" after it, at most 254 characters, no leading "-".
//   Anything else makes Send start nothing and answer 0.
// - an attachment must be an existing regular file; the mail program gets a copy in a private
//   cache folder, named with letters, digits, umlauts and ". _ -" only (others become "_").
//   Copies older than a week are removed at the next Send.
// Some mail programs drop attachments handed over this way and still report success: a nonzero
// Send means handed over, not attached.
#include "platform/base/WinTypes.h"

#include <filesystem>
#include <string>
#include <vector>

class CIMapi {
public:
    CIMapi();
    ~CIMapi();
    CIMapi(const CIMapi&) = delete;
    CIMapi& operator=(const CIMapi&) = delete;

    // The one recipient; 0 (and Send refuses) for an address that breaks the rules above.
    int To(LPCSTR address);
    // The subject stays the caller's: kept as a pointer until Send has returned.
    void Subject(LPCSTR subject) { m_pszSubject = subject; }
    int Text(LPCSTR body);
    // title null: the file's own name. 0 for anything but an existing regular file.
    int Attach(LPCSTR path, LPCSTR title = nullptr);
    // Nonzero when xdg-email exited with 0, or still runs when the bounded wait ends; 0 for a
    // non-zero exit, no xdg-email, a refused address or attachment.
    int Send(unsigned long flags = 0);

    // After a Send that answered 0: no mail program is set up (no xdg-email, or it found no
    // program to hand the mail to).
    bool NoMailProgram() const { return m_bNoMailProgram; }
    // Where the output of the last hand-over's programs went: <cache home>/pellix/postlet/mail.log.
    static std::filesystem::path LogFile();

    // Tests: how long Send waits for xdg-email (default 15 s).
    static void SetWaitMs(int ms);
    // The address rule alone.
    static bool IsSafeAddress(const std::string& address);
    // The attachment name rule alone (UTF-8 in, UTF-8 out).
    static std::string SafeFileName(const std::string& utf8Name);

private:
    std::string m_strAddress; // Windows-1252
    bool m_bAddressOk = false;
    LPCSTR m_pszSubject = nullptr;
    std::string m_strBody;
    struct Attachment {
        std::string path;  // UTF-8
        std::string title; // UTF-8
    };
    std::vector<Attachment> m_Attachments;
    bool m_bAttachRefused = false;
    bool m_bNoMailProgram = false;
};
