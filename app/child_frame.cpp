#include "app/child_frame.h"

#include "app/fractal_doc.h"
#include "app/main_frame.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>

CChildFrame::CChildFrame(CMainFrame* main, CFractalDoc* doc, QWidget* view) : m_main(main), m_doc(doc) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWidget(view);
    setWindowIcon(QIcon(QStringLiteral(":/res/document.png")));
    main->AddChild(this);
    // Maximising or restoring changes how the main window shows this window's title.
    connect(this, &QMdiSubWindow::windowStateChanged, main, [main] { main->OnUpdateFrameTitle(); });
}

CChildFrame::~CChildFrame() {
    m_bDestroying = true;
    // The view goes first, while the frame it asks about is still whole.
    QWidget* view = widget();
    if (m_doc && view)
        m_doc->RemoveView(view);
    delete view;
    if (m_main) {
        m_main->GetMDIClient()->removeSubWindow(this);
        m_main->OnChildDestroyed(this);
    }
}

void CChildFrame::ActivateFrame() {
    if (!isVisible())
        show();
    m_main->MDIActivate(this);
}

void CChildFrame::OnUpdateFrameTitle() {
    if (!m_doc)
        return;
    QString title = m_doc->GetTitle();
    // Several windows on one document are told apart by a number, the first one too.
    const std::vector<CChildFrame*> frames = m_doc->Frames();
    if (frames.size() > 1) {
        const auto it = std::find(frames.begin(), frames.end(), this);
        title += QLatin1Char(':') + QString::number(int(it - frames.begin()) + 1);
    }
    setWindowTitle(title);
}

void CChildFrame::OnClose() {
    if (m_doc && !m_doc->CanCloseFrame(this))
        return;
    if (m_doc && m_doc->IsLastScriptFrame(this)) {
        m_doc->OnCloseDocument();
        return;
    }
    delete this;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // The questions and the deletion come after this event, never inside it.
    event->ignore();
    QMetaObject::invokeMethod(this, &CChildFrame::OnClose, Qt::QueuedConnection);
}
