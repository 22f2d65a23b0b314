// NvImCod's error message boxes: modal, with the error icon. Owns nothing; returns when the
// user has closed the box.
#pragma once

#include <QString>

class QWidget;

inline constexpr const char* kImBoxTitle = "NvImCod";

// An empty title leaves the window system's default.
void ImBoxError(QWidget* owner, const QString& text, const QString& title);
