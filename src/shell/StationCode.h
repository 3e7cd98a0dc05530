#pragma once

#include <QString>

#include <optional>

// The station code: the key by which a PC finds its own row of stations,
// computed from the processor identifier (Platform::processorIdentifier) so
// that it stays the same across runs. Each of the first eight pairs of
// hexadecimal digits, a value 0 to 255, becomes two base-36 digits (0-9,
// A-Z): "BFEBFBFF000906EA" gives "5B6J6Z730009066I". Characters after the
// sixteenth play no part; lower-case digits are accepted.
//
// An identifier whose first 16 characters are not all hexadecimal digits
// cannot be converted: the result is empty (std::nullopt), and the caller
// treats the connection as failed, so nobody logs in on that PC.
std::optional<QString> stationCode(const QString &processorId);
