#pragma once
// The Android Java bridge: Java classes by name, static fields, method calls, new objects and proxies that
// implement a Java interface in C++. Only Android has one; elsewhere JavaBridge::Current() is null and
// callers do nothing. Calls into Java return at once; a proxy may be invoked on Android's UI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class JavaObject;
class JavaProxy;
using JavaRef = std::shared_ptr<JavaObject>;

// An argument or result: nothing (void or null), a primitive, a string, a Java object or a proxy.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaRef,
                               std::shared_ptr<JavaProxy>>;
using JavaArgs = std::vector<JavaValue>;

// A reference to a live Java object.
class JavaObject {
public:
    virtual ~JavaObject() = default;
    virtual JavaValue Call(const std::string& method, const JavaArgs& args = {}) = 0;
    virtual JavaValue Get(const std::string& field) = 0;
};

// A C++ object that Java sees as an implementation of `interfaceName` (for example "java.lang.Runnable").
class JavaProxy {
public:
    explicit JavaProxy(std::string interfaceName) : _interfaceName(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    const std::string& interfaceName() const { return _interfaceName; }
    // Called by the platform for each Java call of one of the interface's methods.
    virtual JavaValue Invoke(const std::string& method, const JavaArgs& args) = 0;

private:
    std::string _interfaceName;
};

class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;
    // The engine's Android player class, whose static field "currentActivity" is the running activity.
    virtual std::string PlayerClassName() const = 0;
    virtual JavaValue GetStatic(const std::string& className, const std::string& field) = 0;
    virtual JavaValue CallStatic(const std::string& className, const std::string& method,
                                 const JavaArgs& args = {}) = 0;
    virtual JavaRef New(const std::string& className, const JavaArgs& args = {}) = 0;
};

class JavaBridge {
public:
    static IJavaBridge* Current() { return s_current; }
    // The Android backend installs its bridge at start-up; tests install fakes. Not owned.
    static void Install(IJavaBridge* bridge) { s_current = bridge; }
    static JavaRef AsObject(const JavaValue& v) {
        const JavaRef* r = std::get_if<JavaRef>(&v);
        return r ? *r : nullptr;
    }

private:
    static inline IJavaBridge* s_current = nullptr;
};
