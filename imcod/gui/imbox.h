// NvImCod's message boxes: modal, with the icon of an error, a piece of news or a question.
// Owns nothing; returns when the user has closed the box.
#pragma once

#include <QString>

class QWidget;

inline constexpr const char* kImBoxTitle = "NvImCod";

// An empty title leaves the window system's default.
void ImBoxError(QWidget* owner, const QString& text, const QString& title);
void ImBoxInformation(QWidget* owner, const QString& text, const QString& title);
// Yes and No, No by default: true for Yes.
bool ImBoxQuestion(QWidget* owner, const QString& text, const QString& title);
