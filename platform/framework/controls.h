#ifndef QV_PLATFORM_FRAMEWORK_CONTROLS_H
#define QV_PLATFORM_FRAMEWORK_CONTROLS_H

#include "platform/framework/win_types.h"

#include <QList>
#include <QString>

class QWidget;

// Controls carry numeric ids so that dialogs can be walked and translated by id.
void SetControlId(QWidget* control, UINT id);
UINT ControlIdOf(const QWidget* control); // 0 when none was given

// Makes the control a child of the parent with the id, placed after the
// parent's other controls (a vertical layout is made when there is none).
void AddControlTo(QWidget* parent, UINT id, QWidget* control);

// The child with the id: direct children first, then deeper ones.
QWidget* FindControl(const QWidget* parent, UINT id);

// Direct child widgets in creation order.
QList<QWidget*> ChildWindows(const QWidget* parent);

// The window class a control stands for: "Static" (labels), "Button" (push,
// check and radio buttons, group boxes), "Edit", "ComboBox", "ListBox",
// "ScrollBar", "msctls_trackbar32" (sliders), or the Qt class name otherwise.
QString WindowClassName(const QWidget* control);

// A static control that shows a picture rather than text.
bool IsBitmapStatic(const QWidget* control);

// The caption of a window or the text of a control.
QString WindowText(const QWidget* window);
void SetWindowText(QWidget* window, const QString& text);

#endif
