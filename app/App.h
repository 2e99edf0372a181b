#pragma once

#include "ui/hosting/QuorinApplication.h"

namespace lumivelle {

class PdfModule;

// The application class: the shell's application with the PDF application's module.
class App : public quorin::ui::hosting::QuorinApplication
{
    Q_OBJECT

public:
    using QuorinApplication::QuorinApplication;

protected:
    [[nodiscard]] std::shared_ptr<quorin::ui::hosting::IProductModule> CreateModule() override;
    // The shell's main window, and the module's windows for tabs moved out of the reader in its engine.
    [[nodiscard]] QQuickWindow *CreateMainWindow(
        QQmlApplicationEngine &engine, quorin::ui::shell::ShellViewModel &shell) override;

private:
    std::shared_ptr<PdfModule> m_module;
};

} // namespace lumivelle
