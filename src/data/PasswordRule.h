#pragma once

#include <QString>

#include <algorithm>

// The rule of the passwords users choose, here and in the users editor: 1 to
// 8 digits 0-9 (ASCII only: other scripts' digits are digits to QChar, not to
// the keypad).
inline constexpr int kLongestNewPassword = 8;

inline bool isAllowedNewPassword(const QString &password)
{
    return !password.isEmpty() && password.size() <= kLongestNewPassword &&
           std::all_of(password.cbegin(), password.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
