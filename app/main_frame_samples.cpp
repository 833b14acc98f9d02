#include "app/main_frame.h"

#include "app/fractal_app.h"
#include "app/fractal_doc.h"

#include <QMenu>
#include "script/sample_catalog.h"

#include <QDateTime>
#include <QFileInfo>
#include <vector>

void CMainFrame::RebuildSamplesMenu(QMenu* popup) {
    if (g_strSamplesPath.empty())
        return;
    // A missing file reads as time -2: different from the start value, so the
    // catalog is read once, and then not again until the file appears.
    const QFileInfo info(QString::fromLocal8Bit(g_strSamplesPath.c_str()));
    const std::int64_t time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -2;
    const auto size = std::uint64_t(info.exists() ? info.size() : 0);
    if (time != m_samplesFileTime || size != m_samplesFileSize) {
        m_samplesFileTime = time;
        m_samplesFileSize = size;
        SampleCatalog::Load();
        ++m_samplesGeneration;
    }
    auto known = m_samplesPopupGeneration.find(popup);
    if (known != m_samplesPopupGeneration.end() && known->second == m_samplesGeneration)
        return;
    m_samplesPopupGeneration[popup] = m_samplesGeneration;
    popup->clear();

    std::vector<QMenu*> stack{popup};
    for (int j = 0; const SampleEntry* entry = SampleCatalog::Entry(j); ++j) {
        const int current = int(stack.size()) - 1;
        if (entry->depth < 0 || entry->depth > current)
            continue;
        if (entry->depth < current)
            stack.resize(std::size_t(entry->depth) + 1);
        const QString name = QString::fromLocal8Bit(entry->name.c_str());
        if (entry->kind == Submenu) {
            stack.push_back(stack.back()->addMenu(name));
        } else if (entry->kind == Separator) {
            stack.back()->addSeparator();
        } else {
            // The active document takes the sample; with none open, a new one does.
            QAction* item = stack.back()->addAction(name);
            // The catalog entry, also for the tests.
            item->setData(j);
            connect(item, &QAction::triggered, this, [this, j] { OnSample(j); });
        }
    }
}

void CMainFrame::OnSample(int entry) {
    if (CFractalDoc* doc = Context().doc)
        doc->OnSample(entry);
    else if (CFractalApp* app = TheApp())
        app->OnSample(entry);
    UpdateActions();
}
