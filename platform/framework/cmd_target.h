#ifndef QV_PLATFORM_FRAMEWORK_CMD_TARGET_H
#define QV_PLATFORM_FRAMEWORK_CMD_TARGET_H

#include "platform/framework/win_types.h"

#include <QString>
#include <functional>
#include <vector>

class CCmdTarget;

// The state of one user-interface element (menu item, toolbar button, status
// pane) while the update handler of its command decides it.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1);
    virtual void SetText(const QString& text);

    // Asks the targets for an update handler; without one, the element is
    // enabled exactly when some target handles the command (if asked to).
    // True when an update handler ran.
    bool DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

    UINT m_nID = 0;
    int m_nIndex = 0;
    bool m_bEnableChanged = false;
};

// Records what the update handlers said; used before a command runs and by tests.
class CTestCmdUI : public CCmdUI {
public:
    explicit CTestCmdUI(UINT id) { m_nID = id; }
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const QString& text) override;

    bool m_bEnabled = true;
    int m_nCheck = 0;
    QString m_strText;
    bool m_bTextSet = false;
};

enum class CmdCode {
    Execute,   // run the handler
    Update,    // run the update handler with the CCmdUI
    HasHandler // only report whether a handler exists
};

// A receiver of numeric commands. Handlers are registered in constructors; a
// later registration for the same id wins, so derived classes override bases.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Handles the command here or passes it along the route; true when handled.
    virtual bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui);

protected:
    using CommandHandler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* ui)>;

    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, CommandHandler handler);
    void MapUpdate(UINT id, UpdateHandler handler);
    void MapUpdateRange(UINT first, UINT last, UpdateHandler handler);

    template <class T> void MapCommand(UINT id, void (T::*fn)()) {
        MapCommand(id, [this, fn] { (static_cast<T*>(this)->*fn)(); });
    }
    template <class T> void MapCommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
        MapCommandRange(first, last, [this, fn](UINT id) { (static_cast<T*>(this)->*fn)(id); });
    }
    template <class T> void MapUpdate(UINT id, void (T::*fn)(CCmdUI*)) {
        MapUpdate(id, [this, fn](CCmdUI* ui) { (static_cast<T*>(this)->*fn)(ui); });
    }
    template <class T> void MapUpdateRange(UINT first, UINT last, void (T::*fn)(CCmdUI*)) {
        MapUpdateRange(first, last, [this, fn](CCmdUI* ui) { (static_cast<T*>(this)->*fn)(ui); });
    }

    // This target's own handlers, without routing.
    bool DispatchOwn(UINT id, CmdCode code, CCmdUI* ui);

private:
    struct CommandEntry {
        UINT first;
        UINT last;
        CommandHandler handler;
    };
    struct UpdateEntry {
        UINT first;
        UINT last;
        UpdateHandler handler;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

#endif
