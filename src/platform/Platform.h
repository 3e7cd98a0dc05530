#pragma once

#include <QString>

// The operating-system services the program asks for, in one place so that
// no other folder needs to know which system it runs on. One implementation
// per system is compiled, chosen in src/platform/CMakeLists.txt.
class Platform final
{
public:
    Platform() = delete;

    // Name of the environment variable that, when set to a non-empty value,
    // replaces the processor identifier. Tests and demonstrations use it to
    // play several stations on one machine, or a machine whose identifier
    // cannot be converted into a station code.
    static constexpr auto processorIdOverrideVariable = "VELARMO_PROCESSOR_ID";

    // The hexadecimal text that identifies this machine and stays the same
    // across runs; the station code is computed from it. Normally 16
    // upper-case hexadecimal digits; the override is returned as given
    // (trimmed); empty when the system offers nothing.
    static QString processorIdentifier();

    // This computer's name: the host name up to its first dot, at most 15
    // characters; empty when it cannot be read.
    static QString computerName();

    // Prepares the in-process database engine: a user who may not write the
    // engine's shared lock folder gets a lock folder of their own. Call before
    // the first database is opened.
    static void prepareDatabaseEngine();

    // The first IPv4 address that the name service gives for this computer's
    // host name, in dotted form (a network address rather than loopback when
    // the machine has one); empty when the lookup has no answer.
    // Blocks until the name service answers; call it while the application
    // object exists.
    static QString localAddress();
};
