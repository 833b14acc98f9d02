/*
 * Builds toolbars and status bars from lists of command ids. On idle, OnUpdateCmdUI wraps each
 * button or pane in a short-lived CCmdUI subclass and runs DoUpdate against the target, so update
 * handlers act directly on the QAction or the label. Toolbar clicks send their id to the frame's
 * OnCommand. The status bar keeps m_ids and m_panes in step, index for index, and a null pane
 * means the message pane shown through showMessage.
 */
#include "platform/framework/control_bars.h"

#include "platform/framework/command_ids.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/menu.h"
#include "platform/framework/resources.h"
#include "platform/framework/string_table.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

namespace {

// Enable both records the change for DoUpdate and sets the action; the first SetCheck makes the
// action checkable; texts are ignored.
class ActionCmdUI : public CCmdUI {
public:
    explicit ActionCmdUI(QAction* action) : m_action(action) { m_nID = CommandIdOf(action); }
    void Enable(bool on) override {
        CCmdUI::Enable(on);
        m_action->setEnabled(on);
    }
    void SetCheck(int check) override {
        m_action->setCheckable(true);
        m_action->setChecked(check != 0);
    }
    void SetText(const QString&) override {}

private:
    QAction* m_action;
};

// Disabling a pane blanks its text, and SetText writes straight into the pane's label.
class PaneCmdUI : public CCmdUI {
public:
    PaneCmdUI(CStatusBar* bar, int index) : m_bar(bar) {
        m_nIndex = index;
        m_nID = bar->GetItemID(index);
    }
    void Enable(bool on) override {
        CCmdUI::Enable(on);
        if (!on)
            m_bar->SetPaneText(m_nIndex, QString());
    }
    void SetText(const QString& text) override { m_bar->SetPaneText(m_nIndex, text); }

private:
    CStatusBar* m_bar;
};

} // namespace

CToolBar::CToolBar() : CWnd(this) {}

bool CToolBar::CreateEx(CMDIFrameWnd* parent, UINT id) {
    m_pFrame = parent;
    SetDlgCtrlID(id);
    setObjectName(QStringLiteral("Bar%1").arg(id));
    setIconSize(QSize(16, 16));
    parent->addToolBar(Qt::TopToolBarArea, this);
    parent->RegisterControlBar(this, id);
    return true;
}

bool CToolBar::LoadToolBar(UINT resourceId) {
    const ToolBarResource* resource = AfxFindToolBar(resourceId);
    if (!resource)
        return false;
    SetButtons(resource->buttons, QPixmap(resource->imageStrip), resource->imageSize);
    return true;
}

// Separators use no image. Each command takes the next square of the strip; for ids {A, 0, B} at
// size 16, A gets x=0 and B gets x=16.
void CToolBar::SetButtons(std::span<const UINT> ids, const QPixmap& imageStrip, int imageSize) {
    clear();
    int image = 0;
    for (UINT id : ids) {
        if (id == ID_SEPARATOR) {
            addSeparator();
            continue;
        }
        auto* action = new QAction(this);
        SetCommandId(action, id);
        if (!imageStrip.isNull())
            action->setIcon(QIcon(imageStrip.copy(image * imageSize, 0, imageSize, imageSize)));
        // The index advances even without a strip, so the buttons stay matched to their images.
        ++image;
        // The text comes from the command's prompt only while the action has no tooltip.
        if (action->toolTip().isEmpty())
            action->setText(AfxCommandPrompt(id));
        // When SetButtons runs before CreateEx, m_pFrame is null and clicks do nothing.
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_pFrame)
                m_pFrame->OnCommand(id);
        });
        addAction(action);
    }
}

int CToolBar::GetCount() const {
    return int(actions().size());
}

// Both out-of-range indexes and separators give 0.
UINT CToolBar::GetItemID(int index) const {
    if (index < 0 || index >= GetCount())
        return 0;
    QAction* a = actions().at(index);
    return a->isSeparator() ? 0 : CommandIdOf(a);
}

// Id 0 never matches, so looking up a separator gives -1.
int CToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemID(i) == id && id != 0)
            return i;
    return -1;
}

QAction* CToolBar::GetButton(UINT id) const {
    const int index = CommandToIndex(id);
    return index < 0 ? nullptr : actions().at(index);
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target) {
    for (QAction* a : actions()) {
        if (a->isSeparator())
            continue;
        ActionCmdUI ui(a);
        // Asking for disabling means a button without an update handler is enabled only if some
        // target handles its command.
        ui.DoUpdate(target, true);
    }
}

CStatusBar::CStatusBar() : CWnd(this) {}

bool CStatusBar::Create(CMDIFrameWnd* parent, UINT id) {
    SetDlgCtrlID(id);
    setObjectName(QStringLiteral("Bar%1").arg(id));
    parent->setStatusBar(this);
    parent->RegisterControlBar(this, id);
    return true;
}

// The old labels are removed and deleted before the rebuild, and the message pane has no label to
// delete.
bool CStatusBar::SetIndicators(std::span<const UINT> ids) {
    for (QLabel* pane : m_panes)
        if (pane) {
            removeWidget(pane);
            delete pane;
        }
    m_ids.assign(ids.begin(), ids.end());
    m_panes.clear();
    for (UINT id : m_ids) {
        if (id == ID_SEPARATOR) {
            m_panes.push_back(nullptr);
            continue;
        }
        const QString text = AfxLoadString(id);
        auto* pane = new QLabel(text, this);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // The width of the resource string plus 8 pixels sets the pane's minimum width.
        pane->setMinimumWidth(QFontMetrics(pane->font()).horizontalAdvance(text) + 8);
        addPermanentWidget(pane);
        m_panes.push_back(pane);
    }
    return true;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_ids[index] : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_ids[i] == id)
            return i;
    return -1;
}

QString CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount())
        return QString();
    // The message pane answers with the text kept in m_message.
    return m_panes[index] ? m_panes[index]->text() : m_message;
}

void CStatusBar::SetPaneText(int index, const QString& text) {
    if (index < 0 || index >= GetCount())
        return;
    if (m_panes[index]) {
        m_panes[index]->setText(text);
    } else {
        m_message = text;
        showMessage(text);
    }
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target) {
    for (int i = 0; i < GetCount(); ++i) {
        if (!m_panes[i])
            continue;
        PaneCmdUI ui(this, i);
        // Panes without an update handler keep their text instead of being blanked.
        ui.DoUpdate(target, false);
    }
}
