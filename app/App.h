#pragma once

#include "ui/hosting/QuorinApplication.h"

namespace lumivelle {

// The application class: the shell's application with the PDF application's module.
class App : public quorin::ui::hosting::QuorinApplication
{
    Q_OBJECT

public:
    using QuorinApplication::QuorinApplication;

protected:
    [[nodiscard]] std::shared_ptr<quorin::ui::hosting::IProductModule> CreateModule() override;
};

} // namespace lumivelle
