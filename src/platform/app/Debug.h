#pragma once
// The game's own logging, assertion and line-drawing calls. The shipped game has no log, so every one of
// them does nothing; they stay in the code as documentation of intent.
#include "platform/math/Math.h"

class Debug {
public:
    template <typename... A>
    static void Log(A&&...) {}
    template <typename... A>
    static void LogFormat(A&&...) {}
    template <typename... A>
    static void LogWarning(A&&...) {}
    template <typename... A>
    static void LogWarningFormat(A&&...) {}
    template <typename... A>
    static void LogError(A&&...) {}
    template <typename... A>
    static void LogErrorFormat(A&&...) {}
    template <typename... A>
    static void LogException(A&&...) {}
    template <typename... A>
    static void Assert(A&&...) {}
    template <typename... A>
    static void AssertFormat(A&&...) {}
    template <typename... A>
    static void DrawLine(A&&...) {}
    template <typename... A>
    static void DrawRay(A&&...) {}
};
