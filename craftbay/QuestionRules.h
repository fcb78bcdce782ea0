#pragma once
// The rules of a comprehension question without its dialog: 2 to 5 answers, every answer whose
// text equals the right answer counts as right, at least one must be right for OK; which
// buttons are enabled and which instruction the dialog shows.
#include "core/classes/text/TextFrage.h"
#include "platform/base/base.h"

class CQuestionRules {
public:
    explicit CQuestionRules(const CTextFrage& question) : m_question(question) {}

    int AnswerCount() const;
    BOOL IsRight(int answer) const;
    BOOL HasRight() const;
    BOOL HasWrong() const;
    BOOL OkEnabled() const;
    BOOL AddEnabled() const;
    BOOL EditEnabled() const;
    // 22114 to 22117 by which answers are present; 22117 with the answers still possible.
    CString Instruction() const;

private:
    const CTextFrage& m_question;
};
