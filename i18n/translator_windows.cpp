/*
 * Translates menus through this translator under the section "MENU". TranslateMenu walks the
 * top-level items with a caller's key list and then descends into each popup. TranslateMenuItems
 * walks a popup by command id, using GetIdName to turn each id into a key. When the interface is
 * not English, the English entry for the same key supplies the text after the tab, or the whole
 * text when nothing was translated.
 */
#include "i18n/translator_impl.h"

#include <cstring>

namespace {

constexpr int kMenuTextMax = 1023;

bool isSkippedMenuCommand(unsigned id) {
    return id == 0 || id >= 65280 || (id >= 57617 && id <= 57631) || (id >= 32750 && id <= 32763);
}

} // namespace

const char16_t* CTranslatorImpl::TranslateMenuCommand(unsigned commandId, const char16_t* currentText) {
    const char* key = GetIdName(int(commandId));
    // A null result means the id has no name, and the caller then leaves the item as it is.
    return key ? Translate("MENU", key, nullptr, currentText) : nullptr;
}

void CTranslatorImpl::TranslateMenu(CMenu menu, const char* const* keys) {
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        const QString text = menu.GetMenuString(pos).left(kMenuTextMax);
        // The keys run parallel to the menu positions, and a null entry stops the walk, so the
        // list must end with nullptr.
        const char* key = keys[pos];
        if (!key)
            return;
        if (const char16_t* t = Translate("MENU", key, nullptr, Utf16Of(text)))
            menu.SetMenuString(pos, QStringOf(t));
        // Items of the SAMPLES popup are left untranslated.
        if (std::strcmp(key, "SAMPLES") == 0)
            continue;
        CMenu popup = menu.GetSubMenu(pos);
        // The first item of BUILD opens a submenu, so its caption has its own key and its items
        // are walked as well.
        if (std::strcmp(key, "BUILD") == 0) {
            const QString sizeText = popup.GetMenuString(0).left(kMenuTextMax);
            if (const char16_t* t = Translate("MENU", "BUILD_IMAGE_SIZE", nullptr, Utf16Of(sizeText)))
                popup.SetMenuString(0, QStringOf(t));
            TranslateMenuItems(popup.GetSubMenu(0));
        }
        TranslateMenuItems(popup);
    }
}

void CTranslatorImpl::TranslateMenuItems(CMenu menu) {
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        const unsigned id = menu.GetMenuItemID(pos);
        // Skipped ids are separators (0), the window list from 65280 (ID_WINDOW_LIST_FIRST)
        // upward, the recent files after the first one (57617 to ID_FILE_MRU_LAST), and 32750 to
        // 32763.
        if (isSkippedMenuCommand(id))
            continue;
        const QString text = menu.GetMenuString(pos).left(kMenuTextMax);
        const char16_t* t = TranslateMenuCommand(id, Utf16Of(text));
        QString result = t ? QStringOf(t) : QString();
        if (!IsEnglishUI()) {
            const char* key = GetIdName(int(id));
            const char16_t* english = key ? Lookup("MENU", key, nullptr, nullptr, true) : nullptr;
            if (t) {
                // The shortcut column shows the English key names, whatever the translation says.
                const QString reference = english ? QStringOf(english) : text;
                const qsizetype tab = reference.indexOf(u'\t');
                if (tab >= 0)
                    result += reference.mid(tab);
            } else if (english) {
                t = english;
                result = QStringOf(english);
            }
        }
        // With neither a translation nor an English entry, the item is not touched.
        if (t)
            menu.SetMenuString(pos, result);
    }
}
