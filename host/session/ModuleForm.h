#pragma once
// A long-lived form of the module held by its global (F_PesquisaGlobal, F_Erro, ...). The load block only
// arms the global; the form is built the first time anybody reads the global, so starting the module does
// not pay for dialogs a session may never open. Once destroyed (LibExit, unload) it stays null until armed
// again, as a form freed by the host would.
#include <functional>

namespace host {

template <class T>
class ModuleForm {
public:
    ModuleForm() = default;
    ModuleForm(const ModuleForm&) = delete;
    ModuleForm& operator=(const ModuleForm&) = delete;

    // The form, built now when armed and not built yet; null when destroyed or never armed.
    T* get() const
    {
        if (!form_ && make_) {
            auto make = std::move(make_);
            make_ = nullptr;
            form_ = make();
        }
        return form_;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

    // Puts a form in place (or none), ending any pending creation.
    ModuleForm& operator=(T* form)
    {
        make_ = nullptr;
        form_ = form;
        return *this;
    }

    // The form will be built by make on first use.
    void arm(std::function<T*()> make)
    {
        if (!form_)
            make_ = std::move(make);
    }
    // The form if it was built, without building it.
    T* built() const { return form_; }

private:
    mutable T* form_ = nullptr;
    mutable std::function<T*()> make_;
};

} // namespace host
