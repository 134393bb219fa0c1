#pragma once
// Binds a shared library's functions the first time they are needed, so the
// library costs nothing at start-up for a session that never uses it.
#include <QString>
#include <dlfcn.h>

namespace platform {

class LateBinding {
public:
    // `soname` is the one the build was made against: same ABI as the declarations compiled in.
    LateBinding(const char* soname, const char* label) : label_(label)
    {
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            error_ = QString::fromLocal8Bit(dlerror());
    }

    template <class F>
    LateBinding& bind(const char* name, F& target)
    {
        target = handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
        if (!target && error_.isEmpty())
            error_ = QStringLiteral("a função %1 não foi encontrada na %2")
                         .arg(QString::fromLatin1(name), QString::fromLatin1(label_));
        return *this;
    }

    // The handle stays open either way: harmless, and the library may be in use elsewhere.
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

private:
    const char* label_;
    void* handle_ = nullptr;
    QString error_;
};

// A library's function table bound once per process (thread-safe): `bindAll` fills the table and returns
// an empty text, or the reason the library cannot be used.
template <class Api>
const Api* loadOnce(QString (*bindAll)(Api&), QString* error)
{
    struct Loaded {
        Api api{};
        QString error;
    };
    static const Loaded loaded = [bindAll] {
        Loaded l;
        l.error = bindAll(l.api);
        return l;
    }();
    if (!loaded.error.isEmpty() && error)
        *error = loaded.error;
    return loaded.error.isEmpty() ? &loaded.api : nullptr;
}

} // namespace platform
