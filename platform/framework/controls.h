#ifndef QV_PLATFORM_FRAMEWORK_CONTROLS_H
#define QV_PLATFORM_FRAMEWORK_CONTROLS_H

#include "platform/framework/win_types.h"

#include <QString>

class QWidget;

// Windows carry numeric ids, by which the window handles find their children.
void SetControlId(QWidget* control, UINT id);
UINT ControlIdOf(const QWidget* control); // 0 when none was given

// The child with the id: direct children first, then deeper ones.
QWidget* FindControl(const QWidget* parent, UINT id);

// The caption of a window or the text of a control.
QString WindowText(const QWidget* window);
void SetWindowText(QWidget* window, const QString& text);

#endif
