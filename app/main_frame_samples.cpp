#include "app/main_frame.h"

#include "app/resource.h"
#include "script/sample_catalog.h"

#include <QDateTime>
#include <QFileInfo>
#include <vector>

void CMainFrame::OnInitMenuPopup(CMenu popup, int index, bool sysMenu) {
    const bool isSamples = !sysMenu && index >= 0 && GetMenu().GetSubMenu(index) == popup &&
                           (m_samplesPopupGeneration.count(popup.GetSafeHmenu()) != 0 ||
                            popup.GetMenuItemID(0) == ID_SAMPLES_FIRSTSAMPLE);
    if (isSamples)
        RebuildSamplesMenu(popup);
    else
        CMDIFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

void CMainFrame::RebuildSamplesMenu(CMenu popup) {
    if (g_strSamplesPath.empty())
        return;
    // A missing file reads as time -2: different from the start value, so the
    // catalog is read once, and then not again until the file appears.
    const QFileInfo info(QString::fromLocal8Bit(g_strSamplesPath.c_str()));
    const std::int64_t time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -2;
    const auto size = std::uint64_t(info.exists() ? info.size() : 0);
    const auto sizeLow = std::uint32_t(size);
    const auto sizeHigh = std::uint32_t(size >> 32);
    if (time != m_samplesFileTime || sizeLow != m_samplesFileSizeLow || sizeHigh != m_samplesFileSizeHigh) {
        m_samplesFileTime = time;
        m_samplesFileSizeLow = sizeLow;
        m_samplesFileSizeHigh = sizeHigh;
        SampleCatalog::Load();
        ++m_samplesGeneration;
    }
    QMenu* handle = popup.GetSafeHmenu();
    auto known = m_samplesPopupGeneration.find(handle);
    if (known != m_samplesPopupGeneration.end() && known->second == m_samplesGeneration)
        return;
    m_samplesPopupGeneration[handle] = m_samplesGeneration;
    popup.DeleteAllItems();

    std::vector<CMenu> stack{popup};
    for (int j = 0; const SampleEntry* entry = SampleCatalog::Entry(j); ++j) {
        const int current = int(stack.size()) - 1;
        if (entry->depth < 0 || entry->depth > current)
            continue;
        if (entry->depth < current)
            stack.resize(std::size_t(entry->depth) + 1);
        const QString name = QString::fromLocal8Bit(entry->name.c_str());
        if (entry->kind == Submenu)
            stack.push_back(stack.back().AppendPopup(name));
        else if (entry->kind == Separator)
            stack.back().AppendSeparator();
        else
            stack.back().AppendMenu(ID_SAMPLES_FIRSTSAMPLE + UINT(j), name);
    }
}
