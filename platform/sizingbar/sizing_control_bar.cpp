/*
 * Keeps a separate size for a dock bar docked top or bottom, docked left or right, and floating.
 * resizeEvent records the visible size in the slot for where the bar is now. SaveState writes all
 * three slots to the application profile, and LoadState reads them back, raises them to the
 * minimum and calls ApplySize for the current place.
 */
#include "platform/sizingbar/sizing_control_bar.h"

#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/win_app.h"

#include <QMainWindow>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

CSizingControlBar::CSizingControlBar() : CWnd(this) {}

bool CSizingControlBar::Create(const QString& title, CMDIFrameWnd* parent, QSize defaultSize, bool gripper,
                               UINT id) {
    setWindowTitle(title);
    setParent(parent);
    SetDlgCtrlID(id);
    setObjectName(QStringLiteral("Bar%1").arg(id));
    m_szHorz = m_szVert = m_szFloat = defaultSize;
    // Without a gripper, an empty widget replaces the dock's title bar, hiding its title and
    // buttons.
    if (!gripper)
        setTitleBarWidget(new QWidget(this));
    m_pClient = new QWidget(this);
    setWidget(m_pClient);
    // Without a parent frame the bar is neither docked, shown nor registered, but OnCreate still
    // runs.
    if (parent) {
        parent->addDockWidget(Qt::TopDockWidgetArea, this);
        show();
        parent->RegisterControlBar(this, id);
    }
    return OnCreate() != -1;
}

int CSizingControlBar::OnCreate() {
    return 0;
}

void CSizingControlBar::EnableDocking(Qt::DockWidgetAreas areas) {
    setAllowedAreas(areas);
}

QMainWindow* CSizingControlBar::Frame() const {
    return qobject_cast<QMainWindow*>(parentWidget());
}

Qt::DockWidgetArea CSizingControlBar::DockArea() const {
    QMainWindow* frame = Frame();
    // Floating bars and bars without a frame report no area, so both IsHorzDocked and IsVertDocked
    // are false for them.
    if (!frame || isFloating())
        return Qt::NoDockWidgetArea;
    return frame->dockWidgetArea(const_cast<CSizingControlBar*>(this));
}

bool CSizingControlBar::IsHorzDocked() const {
    return DockArea() == Qt::TopDockWidgetArea || DockArea() == Qt::BottomDockWidgetArea;
}

bool CSizingControlBar::IsVertDocked() const {
    return DockArea() == Qt::LeftDockWidgetArea || DockArea() == Qt::RightDockWidgetArea;
}

// Example: profile "Settings" and id 5 give the section "Settings-SCBar-5".
QString CSizingControlBar::SectionOf(const QString& profileName) const {
    return QStringLiteral("%1-SCBar-%2").arg(profileName).arg(GetDlgCtrlID());
}

void CSizingControlBar::LoadState(const QString& profileName) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const QString section = SectionOf(profileName);
    // A missing key reads as the fallback, which is the size held now. Each dimension is then
    // raised to at least m_szMin, so a saved 10 by 200 becomes 32 by 200.
    auto read = [&](const char* cx, const char* cy, QSize fallback) {
        return QSize(
            std::max(app->GetProfileInt(section, QLatin1String(cx), fallback.width()), m_szMin.width()),
            std::max(app->GetProfileInt(section, QLatin1String(cy), fallback.height()), m_szMin.height()));
    };
    m_szHorz = read("sizeHorzCX", "sizeHorzCY", m_szHorz);
    m_szVert = read("sizeVertCX", "sizeVertCY", m_szVert);
    m_szFloat = read("sizeFloatCX", "sizeFloatCY", m_szFloat);
    ApplySize();
}

void CSizingControlBar::SaveState(const QString& profileName) const {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const QString section = SectionOf(profileName);
    app->WriteProfileInt(section, QStringLiteral("sizeHorzCX"), m_szHorz.width());
    app->WriteProfileInt(section, QStringLiteral("sizeHorzCY"), m_szHorz.height());
    app->WriteProfileInt(section, QStringLiteral("sizeVertCX"), m_szVert.width());
    app->WriteProfileInt(section, QStringLiteral("sizeVertCY"), m_szVert.height());
    app->WriteProfileInt(section, QStringLiteral("sizeFloatCX"), m_szFloat.width());
    app->WriteProfileInt(section, QStringLiteral("sizeFloatCY"), m_szFloat.height());
}

void CSizingControlBar::GlobalLoadState(QMainWindow* frame, const QString& profileName) {
    // Bars are found anywhere among the frame's descendants, floating ones included, since they
    // stay its children.
    for (auto* bar : frame->findChildren<CSizingControlBar*>())
        bar->LoadState(profileName);
}

void CSizingControlBar::GlobalSaveState(QMainWindow* frame, const QString& profileName) {
    for (auto* bar : frame->findChildren<CSizingControlBar*>())
        bar->SaveState(profileName);
}

// Only the extent across the dock is set through resizeDocks: the height for top or bottom, the
// width for left or right. The other dimension is left to the frame's layout.
void CSizingControlBar::ApplySize() {
    QMainWindow* frame = Frame();
    if (isFloating()) {
        resize(m_szFloat);
    } else if (frame && IsHorzDocked()) {
        frame->resizeDocks({this}, {m_szHorz.height()}, Qt::Vertical);
    } else if (frame && IsVertDocked()) {
        frame->resizeDocks({this}, {m_szVert.width()}, Qt::Horizontal);
    }
}

void CSizingControlBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // Only sizes the user can see are remembered; a hidden bar keeps its own.
    if (!isVisible())
        return;
    // The whole size goes into the slot for the current place, though ApplySize later uses only
    // one dimension of a docked slot.
    if (isFloating())
        m_szFloat = event->size();
    else if (IsHorzDocked())
        m_szHorz = event->size();
    else if (IsVertDocked())
        m_szVert = event->size();
}
