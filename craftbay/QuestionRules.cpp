/*
 * Derives the question dialog's button states and instruction text from the answers of the
 * referenced question. Every check recounts the answers, so the rules follow edits to the question
 * without reloading, and the question must outlive this object.
 */
#include "craftbay/QuestionRules.h"

#include "core/classes/values/StringEx.h"

int CQuestionRules::AnswerCount() const { return static_cast<int>(m_question.antworten.GetCount()); }

BOOL CQuestionRules::IsRight(int answer) const
{
    const POSITION p = m_question.antworten.FindIndex(answer);
    // FindIndex yields null for an index out of range, so such an answer counts as not right.
    return p && m_question.antworten.GetAt(p) == m_question.m_strAntwortRichtig;
}

BOOL CQuestionRules::HasRight() const
{
    for (int i = 0; i < AnswerCount(); ++i) {
        if (IsRight(i))
            return TRUE;
    }
    return FALSE;
}

BOOL CQuestionRules::HasWrong() const
{
    for (int i = 0; i < AnswerCount(); ++i) {
        if (!IsRight(i))
            return TRUE;
    }
    return FALSE;
}

// OK needs at least one right answer among 2 to 5 answers; adding stops at 5.
BOOL CQuestionRules::OkEnabled() const { return HasRight() && AnswerCount() >= 2 && AnswerCount() <= 5; }

BOOL CQuestionRules::AddEnabled() const { return AnswerCount() < 5; }

BOOL CQuestionRules::EditEnabled() const { return AnswerCount() > 0; }

CString CQuestionRules::Instruction() const
{
    if (!HasRight())
        return CStringEx(HasWrong() ? 22115 : 22114);
    if (!HasWrong())
        return CStringEx(22116);
    // With 3 answers, 2 more may be added, so "2" is put into text 22117.
    return CStringEx(22117, CStringEx::ltoa(5 - AnswerCount()));
}
