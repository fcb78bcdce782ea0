#include "pagewell/LesenDetailsLogic.h"

#include "platform/base/File.h"
#include "platform/base/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <fstream>

void CLesenDetailsTagMap::Build(const CWaveWithTags& wave)
{
    m_map.clear();
    for (POSITION pos = wave.GetTagHeadPosition(); pos;) {
        const POSITION here = pos;
        CWaveTag* tag = wave.GetNextTag(pos);
        if (wave.GetCursorSprungRichtung(here) >= 0)
            m_map[tag->GetWordSerialKey()].push_back(tag);
    }
}

const std::vector<CWaveTag*>* CLesenDetailsTagMap::GetList(ULONGLONG key) const
{
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

int CLesenDetailsTagMap::GetStatus(const CWaveTag* tag) const
{
    if (!tag)
        return kSegmentNoTag;
    const auto* list = GetList(tag->GetWordSerialKey());
    if (!list || list->empty())
        return kSegmentRight;
    if (list->size() == 1) {
        const CWaveTag* only = list->front();
        if (only->GetFlagKorrigiertMark())
            return kSegmentCorrected;
        return only->GetFlagWrongMark() ? kSegmentWrong : kSegmentRight;
    }
    size_t wrong = 0;
    for (const CWaveTag* t : *list)
        wrong += t->GetFlagWrongMark() ? 1 : 0;
    if (wrong == 0)
        return kSegmentRight;
    return wrong == list->size() ? kSegmentWrong : kSegmentCorrected;
}

CLesenDetailsTagMap::WrongList CLesenDetailsTagMap::SetStatus(const CWaveTag* tag, int status) const
{
    const auto* list = tag ? GetList(tag->GetWordSerialKey()) : nullptr;
    if (!list || list->empty())
        return WrongList::None;
    if (list->size() == 1) {
        CWaveTag* only = list->front();
        if (status == kSegmentRight)
            only->SetFlagWrongMark(0);
        else if (status == kSegmentWrong) {
            // "Wrong" after "corrected" must not keep the correction.
            only->SetFlagWrongMark(0);
            only->SetFlagWrongMark(1);
        } else if (status == kSegmentCorrected)
            only->SetFlagKorrigiertMark(1);
    } else {
        bool first = true;
        for (CWaveTag* t : *list) {
            if (status == kSegmentRight)
                t->SetFlagWrongMark(0);
            else if (status == kSegmentWrong) {
                t->SetFlagWrongMark(0);
                t->SetFlagWrongMark(1);
            } else if (status == kSegmentCorrected)
                t->SetFlagWrongMark(first ? 1 : 0);
            first = false;
        }
    }
    if (status == kSegmentRight)
        return WrongList::Remove;
    return status == kSegmentWrong ? WrongList::Add : WrongList::Keep;
}

int CLesenDetailsTagMap::GetMixedFlag(const CWaveTag* tag) const
{
    const auto* list = tag ? GetList(tag->GetWordSerialKey()) : nullptr;
    if (!list || list->empty())
        return 0;
    if (list->size() == 1)
        return list->front()->GetFlagKorrigiertMark();
    return GetStatus(tag) == kSegmentCorrected ? 1 : 0;
}

double ReviewPositionToMs(ULONGLONG position, int sampleRate)
{
    if (sampleRate <= 0)
        return static_cast<double>(position);
    return static_cast<double>(position) / (sampleRate / 1000.0);
}

ULONGLONG ReviewMsToPosition(double ms, int sampleRate)
{
    if (!(ms > 0))
        return 0;
    if (sampleRate <= 0)
        return static_cast<ULONGLONG>(ms);
    return static_cast<ULONGLONG>(std::floor(ms * (sampleRate / 1000.0)));
}

CString ExportDefaultTargetName(const CString& format, const std::tm& when)
{
    char buffer[256] = {};
    if (std::strftime(buffer, sizeof buffer, static_cast<LPCSTR>(format), &when) == 0)
        buffer[0] = '\0';
    std::string name = buffer;
    for (char& c : name) {
        if (c == ':' || c == '.')
            c = '-';
        else if (c == ' ')
            c = '_';
    }
    return CString(name.c_str());
}

CString ExportResolveTarget(const CString& target, const CString& documentsFolder)
{
    const std::string t = static_cast<LPCSTR>(target);
    if (t.empty() || t.find('/') != std::string::npos || documentsFolder.IsEmpty())
        return target;
    std::string folder = static_cast<LPCSTR>(documentsFolder);
    if (folder.back() != '/')
        folder += '/';
    return CString((folder + t).c_str());
}

CExportTargetFile::CExportTargetFile(const CString& target)
    : m_target(target), m_temporary(target + ".part")
{
}

CExportTargetFile::~CExportTargetFile()
{
    Abandon();
}

BOOL CExportTargetFile::Commit()
{
    if (m_done)
        return FALSE;
    m_done = true;
    if (MoveFileEx(m_temporary, m_target, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    DeleteFile(m_temporary);
    return FALSE;
}

void CExportTargetFile::Abandon()
{
    if (m_done)
        return;
    m_done = true;
    DeleteFile(m_temporary);
}

BOOL ExportCopyFile(const CString& source, const CString& target)
{
    CExportTargetFile file(target);
    {
        std::ifstream in(pellix::NativePathOf(source), std::ios::binary);
        std::ofstream out(pellix::NativePathOf(file.GetTemporary()), std::ios::binary | std::ios::trunc);
        if (!in || !out)
            return FALSE;
        out << in.rdbuf();
        out.flush();
        if (!out || in.bad())
            return FALSE;
    }
    return file.Commit();
}
