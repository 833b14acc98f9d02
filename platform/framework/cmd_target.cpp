/*
 * The base CCmdUI only notes that Enable was called, while CTestCmdUI stores every answer.
 * CCmdTarget keeps separate lists of id ranges for command handlers and update handlers.
 * DispatchOwn scans each list from its newest entry backward and stops at the first range that
 * contains the id.
 */
#include "platform/framework/cmd_target.h"

void CCmdUI::Enable(bool) {
    m_bEnableChanged = true;
}
// The base ignores checks and texts; the subclasses show them.
void CCmdUI::SetCheck(int) {}
void CCmdUI::SetText(const QString&) {}

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler) {
    // The flag is cleared before routing, so it shows afterwards whether anything along the route
    // called Enable.
    m_bEnableChanged = false;
    if (target->OnCmdMsg(m_nID, CmdCode::Update, this))
        return true;
    // With no update handler and no Enable call, the element is enabled when some target handles
    // the command and disabled when none does.
    if (disableIfNoHandler && !m_bEnableChanged)
        Enable(target->OnCmdMsg(m_nID, CmdCode::HasHandler, nullptr));
    return false;
}

void CTestCmdUI::Enable(bool on) {
    m_bEnabled = on;
    m_bEnableChanged = true;
}
void CTestCmdUI::SetCheck(int check) {
    m_nCheck = check;
}
void CTestCmdUI::SetText(const QString& text) {
    m_strText = text;
    m_bTextSet = true;
}

bool CCmdTarget::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) {
    return DispatchOwn(id, code, ui);
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler) {
    // The handler is wrapped to drop the id, and it covers the one-id range [id, id].
    m_commands.push_back({id, id, [handler = std::move(handler)](UINT) { handler(); }});
}
void CCmdTarget::MapCommandRange(UINT first, UINT last, CommandHandler handler) {
    m_commands.push_back({first, last, std::move(handler)});
}
void CCmdTarget::MapUpdate(UINT id, UpdateHandler handler) {
    m_updates.push_back({id, id, std::move(handler)});
}
void CCmdTarget::MapUpdateRange(UINT first, UINT last, UpdateHandler handler) {
    m_updates.push_back({first, last, std::move(handler)});
}

bool CCmdTarget::DispatchOwn(UINT id, CmdCode code, CCmdUI* ui) {
    if (code == CmdCode::Update) {
        // Scanning from the back makes the newest matching range win.
        for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it) {
            if (id >= it->first && id <= it->last) {
                // Copied: a handler may register or drop handlers while it runs.
                UpdateHandler handler = it->handler;
                handler(ui);
                return true;
            }
        }
        return false;
    }
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        if (id >= it->first && id <= it->last) {
            // For HasHandler, a match reports true without running the handler. Update requests
            // never look at m_commands.
            if (code == CmdCode::Execute) {
                // Copied: the handler may destroy this target.
                CommandHandler handler = it->handler;
                handler(id);
            }
            return true;
        }
    }
    return false;
}
