#ifndef QV_PLATFORM_SIZINGBAR_SIZING_CONTROL_BAR_H
#define QV_PLATFORM_SIZINGBAR_SIZING_CONTROL_BAR_H

#include "platform/framework/wnd.h"

#include <QDockWidget>
#include <QSize>

class CMDIFrameWnd;
class QMainWindow;

// A resizable bar that docks on any side of the main frame or floats. It
// remembers one size for each way of showing (docked at the top or bottom,
// docked left or right, floating), which the profile keeps in the section
// "<profile>-SCBar-<id>" as "sizeHorzCX", "sizeHorzCY", "sizeVertCX",
// "sizeVertCY", "sizeFloatCX" and "sizeFloatCY".
class CSizingControlBar : public QDockWidget, public CWnd {
    Q_OBJECT
public:
    CSizingControlBar();

    // Makes the bar a visible child of the frame, docked at the top, with its
    // title, default size and control id, then runs OnCreate; false when that fails.
    virtual bool Create(const QString& title, CMDIFrameWnd* parent, QSize defaultSize, bool gripper, UINT id);
    // Derived bars create their controls in the client area here; -1 fails.
    virtual int OnCreate();
    // The area inside the bar; give it a layout so that controls fill it.
    QWidget* GetClientArea() const { return m_pClient; }

    void EnableDocking(Qt::DockWidgetAreas areas);

    bool IsHorzDocked() const;
    bool IsVertDocked() const;

    QSize GetHorzSize() const { return m_szHorz; }
    QSize GetVertSize() const { return m_szVert; }
    QSize GetFloatSize() const { return m_szFloat; }
    QSize GetMinSize() const { return m_szMin; }

    // Sizes from the profile (saved values below the minimum are raised to it),
    // then applied to the bar where it is.
    void LoadState(const QString& profileName);
    void SaveState(const QString& profileName) const;
    // Every sizing bar of the frame.
    static void GlobalLoadState(QMainWindow* frame, const QString& profileName);
    static void GlobalSaveState(QMainWindow* frame, const QString& profileName);

    // Gives the bar its remembered size for the side it is on.
    void ApplySize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString SectionOf(const QString& profileName) const;
    QMainWindow* Frame() const;
    Qt::DockWidgetArea DockArea() const;

    QWidget* m_pClient = nullptr;
    QSize m_szHorz{160, 80};
    QSize m_szVert{160, 80};
    QSize m_szFloat{160, 80};
    QSize m_szMin{32, 32};
};

#endif
