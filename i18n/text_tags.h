#ifndef QV_I18N_TEXT_TAGS_H
#define QV_I18N_TEXT_TAGS_H

class QWidget;

// A widget's text is tagged once, where the widget is made, with the section and
// the key of the language files that translate it; the text it shows then is its
// English text. What a tag covers: a label's or a button's text, a group box's
// title, a page's tab text (the page's window title too) and otherwise the
// window title; the key of a window's title is "CAPTION". Widgets left untagged
// are never translated.
void TagText(QWidget* widget, const char* section, const char* key);

// Puts every tagged text of the widget and its descendants into the interface
// language: the language file's text where it has one (the section's entry, else
// the bare key's), and the English text otherwise. Windows call it when they are
// made and on every QEvent::LanguageChange.
void RetranslateTexts(QWidget* root);

#endif
