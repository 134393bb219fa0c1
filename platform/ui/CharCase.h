#pragma once
// The letter case an edit keeps: whatever enters it (keys, paste, drop, input method, code) is turned to
// that case as it arrives, so the text never holds the other case.
class QLineEdit;

namespace ui {

enum class CharCase { Normal, Upper, Lower };

// Replaces the edit's validator (edits with a case have no other).
void setCharCase(QLineEdit* edit, CharCase charCase);
CharCase charCase(const QLineEdit* edit);

} // namespace ui
