#ifndef QV_PLATFORM_FRAMEWORK_CONTROL_BARS_H
#define QV_PLATFORM_FRAMEWORK_CONTROL_BARS_H

#include "platform/framework/wnd.h"

#include <QStatusBar>
#include <QToolBar>
#include <span>
#include <vector>

class CMDIFrameWnd;
class QLabel;

// A toolbar whose buttons send command ids to the frame; update handlers
// enable and check them on idle.
class CToolBar : public QToolBar, public CWnd {
    Q_OBJECT
public:
    CToolBar();
    // Docks the bar at the top of the frame under the control id.
    bool CreateEx(CMDIFrameWnd* parent, UINT id = 59392);
    // Buttons and images from the toolbar resource of that id.
    bool LoadToolBar(UINT resourceId);
    void SetButtons(std::span<const UINT> ids, const QPixmap& imageStrip, int imageSize);

    int GetCount() const;
    UINT GetItemID(int index) const; // 0 for a separator
    int CommandToIndex(UINT id) const;
    QAction* GetButton(UINT id) const;

    void OnUpdateCmdUI(CCmdTarget* target);

private:
    CMDIFrameWnd* m_pFrame = nullptr;
};

// A status bar: pane 0 is the message pane (ID_SEPARATOR); the others show
// texts sized by their string resources and set by update handlers on idle.
class CStatusBar : public QStatusBar, public CWnd {
    Q_OBJECT
public:
    CStatusBar();
    bool Create(CMDIFrameWnd* parent, UINT id = 59393);
    bool SetIndicators(std::span<const UINT> ids);

    int GetCount() const { return int(m_ids.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    QString GetPaneText(int index) const;
    void SetPaneText(int index, const QString& text);

    void OnUpdateCmdUI(CCmdTarget* target);

private:
    std::vector<UINT> m_ids;
    std::vector<QLabel*> m_panes; // null for the message pane
    QString m_message;
};

#endif
